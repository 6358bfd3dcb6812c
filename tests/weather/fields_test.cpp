// Fields and numbers: the quick ways of splitting and of reading decimals give what the
// plain ways give, for every kind of text a weather file holds and the edges of them.
#include "weather/fields.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// from_chars, finite results only: the plain way of reading a decimal.
std::optional<double> plain_decimal(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string bits_of(std::optional<double> value)
{
    if (!value)
        return "none";
    std::uint64_t bits = 0;
    std::memcpy(&bits, &*value, sizeof bits);
    return std::to_string(bits);
}

TEST(WeatherFields, DecimalsReadAsFromCharsReadsThem)
{
    const char* edges[] = {"0",
                           "-0",
                           "-0.00",
                           "007.50",
                           "1.",
                           ".5",
                           "-.5",
                           "1e3",
                           "1.5E-2",
                           "inf",
                           "nan",
                           "-",
                           "1-",
                           "9999",
                           "0.1",
                           "0.3",
                           "2.675",
                           " 4.0 ",
                           "1..2",
                           "+1",
                           "0x10",
                           "1e400",
                           "123456789012345",
                           "1234567890123456",
                           "0.000000000000001",
                           "999999999999999.9",
                           "4.35",
                           "-9900",
                           "99870.00"};
    for (const char* text : edges)
        EXPECT_EQ(bits_of(weather::decimal(text)), bits_of(plain_decimal(text))) << text;
    // Random decimals of 1 to 18 digits with the point anywhere, and some signs.
    std::mt19937_64 random(2027);
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        int digits = 1 + static_cast<int>(random() % 18);
        int point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        ASSERT_EQ(bits_of(weather::decimal(text)), bits_of(plain_decimal(text))) << text;
    }
    // Texts of the bytes numbers are made of and of those around them, in any order:
    // exponents, signs, spaces, commas, doubled points, letters.
    const char alphabet[] = "0123456789012345678900000.....--+eE ,xn";
    for (int i = 0; i < 300000; ++i) {
        std::string text;
        int length = static_cast<int>(random() % 14);
        for (int c = 0; c < length; ++c)
            text += alphabet[random() % (sizeof alphabet - 1)];
        ASSERT_EQ(bits_of(weather::decimal(text)), bits_of(plain_decimal(text))) << text;
    }
}

// The plain way of reading a whole number: spaces around it aside, an optional minus and
// one to nine digits.
std::optional<int> plain_whole(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = !text.empty() && text.front() == '-';
    text.remove_prefix(negative ? 1 : 0);
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    return (negative ? -1 : 1) * std::stoi(std::string(text));
}

TEST(WeatherFields, WholeNumbersReadAsTheirDigitsSay)
{
    const char* edges[] = {
        "0", "-0", "7", "-12", "2018", " 24 ", "1234567", "12345678", "123456789", "1234567890",
        "-", "",   " ", "1,2", "+1",   "1.0",  "0012",    "--1",      "1-",        "99999999"};
    for (const char* text : edges)
        EXPECT_EQ(weather::whole_number(text), plain_whole(text)) << text;
    std::mt19937_64 random(24);
    const char alphabet[] = "01234567890123456789- ,.";
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        int length = static_cast<int>(random() % 12);
        for (int c = 0; c < length; ++c)
            text += alphabet[random() % (sizeof alphabet - 1)];
        ASSERT_EQ(weather::whole_number(text), plain_whole(text)) << text;
    }
}

// A record's fields asked for one by one and picked by a list, in order, out of order
// and past the line's end, are the fields split gives, read as decimal and whole_number
// read them, in lines with and without quote marks.
TEST(WeatherFields, RecordFieldsAreTheFieldsSplitGives)
{
    std::mt19937_64 random(2025);
    const std::string pieces[] = {"",
                                  "0",
                                  "12.5",
                                  "-9900",
                                  "99010.00",
                                  " 4.0 ",
                                  "1e3",
                                  "2018",
                                  "-7",
                                  "abc",
                                  "1.",
                                  ".5",
                                  "9999",
                                  "0.999",
                                  "12345678",
                                  "B8B8E8B8?1A1A1A1?0?0",
                                  "\"Golden, CO\"",
                                  "\"12.5\""};
    const weather::field_kind kinds[] = {weather::field_kind::text, weather::field_kind::whole,
                                         weather::field_kind::decimal};
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        int count = 1 + static_cast<int>(random() % 40);
        for (int f = 0; f < count; ++f)
            line += (f > 0 ? "," : "") + pieces[random() % std::size(pieces)];
        weather::field_list split;
        ASSERT_TRUE(split.split(line));
        weather::record_fields fields;
        ASSERT_TRUE(fields.start(line));
        std::size_t most = random() % 45;
        ASSERT_EQ(fields.count(most), std::min(most, split.size())) << line;
        // Mostly forward, as a format reads them, now and then back.
        std::vector<weather::wanted_field> wanted;
        std::size_t column = 0;
        for (std::size_t slot = 0; slot < 12; ++slot) {
            column = random() % 5 == 0 ? random() % 44 : column + random() % 6;
            wanted.push_back({column, kinds[random() % 3], 11 - slot});
        }
        weather::picked_field picked[12];
        fields.pick(wanted, picked);
        for (const weather::wanted_field& want : wanted) {
            const weather::picked_field& got = picked[want.slot];
            std::string where = line + " field " + std::to_string(want.column);
            bool there = want.column < split.size();
            ASSERT_EQ(got.found, there) << where;
            if (!there)
                continue;
            ASSERT_EQ(got.text, split[want.column]) << where;
            std::optional<double> expected;
            if (want.kind == weather::field_kind::decimal)
                expected = weather::decimal(split[want.column]);
            else if (want.kind == weather::field_kind::whole)
                expected = weather::whole_number(split[want.column]);
            ASSERT_EQ(bits_of(got.number ? std::optional<double>(got.value) : std::nullopt),
                      bits_of(expected))
                << where;
            std::string_view text;
            ASSERT_TRUE(fields.field(want.column, text));
            ASSERT_EQ(text, split[want.column]) << where;
        }
        ASSERT_EQ(fields.count(most), std::min(most, split.size())) << line;
    }
    weather::record_fields fields;
    EXPECT_FALSE(fields.start("1,\"2,3"));
}

// Fields joined with commas split back into themselves, wherever the commas and quote
// marks fall in the line.
TEST(WeatherFields, SplitGivesBackTheFieldsJoined)
{
    std::mt19937_64 random(25);
    const std::string pieces[] = {
        "", "0", "12.5", "-9900", "B8B8E8B8?1A1A1A1?0?0", "Alb (unitless)", "a b"};
    for (int i = 0; i < 50000; ++i) {
        std::vector<std::string> expected;
        std::string line;
        int count = 1 + static_cast<int>(random() % 40);
        for (int f = 0; f < count; ++f) {
            if (f > 0)
                line += ',';
            if (random() % 5 == 0) {
                // A quoted field: commas and doubled quote marks inside.
                std::string inside = random() % 2 ? "Golden, CO" : "say \"\"hi\"\", x";
                line += '"' + inside + '"';
                expected.push_back(inside);
            } else {
                std::string piece = pieces[random() % std::size(pieces)];
                line += piece;
                expected.push_back(piece);
            }
        }
        weather::field_list fields;
        ASSERT_TRUE(fields.split(line)) << line;
        ASSERT_EQ(fields.size(), expected.size()) << line;
        for (std::size_t f = 0; f < expected.size(); ++f)
            ASSERT_EQ(fields[f], expected[f]) << line << " field " << f;
    }
    weather::field_list fields;
    EXPECT_FALSE(fields.split("a,\"b,c"));
    EXPECT_TRUE(fields.split(""));
    EXPECT_EQ(fields.size(), 1u);
}

} // namespace
