// Fields and numbers: the quick ways of splitting and of reading decimals give what the
// plain ways give, for every kind of text a weather file holds and the edges of them.
#include "weather/fields.hpp"

#include <gtest/gtest.h>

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
