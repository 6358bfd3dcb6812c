// The editors that work straight from a single-precision value give the characters
// of the general path through the decimal expansion (tools/edit-check compares every
// finite value; these are the values where a slip would show first, and a sample).
#include "recio/text/decimal.hpp"
#include "recio/text/edit.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string general_f(float value, int d, bool plus_signs)
{
    char area[recio::edit_area_size];
    recio::decimal_expansion expansion = recio::expand_real4(value);
    return std::string(area,
                       static_cast<std::size_t>(recio::edit_f(expansion, 0, d, plus_signs, area)));
}

// The direct F characters, or "-" when the direct path declines the value.
std::string direct_f(float value, int d, bool plus_signs)
{
    char area[recio::edit_area_size];
    std::optional<recio::edit_count> n = recio::edit_f_direct(value, d, plus_signs, area);
    return n ? std::string(area, static_cast<std::size_t>(*n)) : "-";
}

std::string general_list(float value)
{
    char area[32];
    return std::string(area, static_cast<std::size_t>(recio::edit_list_real_expanded(value, area)));
}

std::string direct_list(float value)
{
    char area[32];
    std::optional<int> n = recio::edit_list_real_direct(value, area);
    return n ? std::string(area, static_cast<std::size_t>(*n)) : "-";
}

// The characters of an integer's words, or "-" when they are nothing.
std::string integer_words(std::int32_t value)
{
    recio::number_words words = recio::edit_list_integer_words(value);
    if (words.count == 0)
        return "-";
    char chars[16];
    std::memcpy(chars, &words.low, 8);
    std::memcpy(chars + 8, &words.high, 8);
    return std::string(chars, static_cast<std::size_t>(words.count));
}

std::string integer_chars(std::int32_t value)
{
    char chars[16];
    return std::string(chars, std::to_chars(chars, chars + sizeof chars, value).ptr);
}

// Ties and their neighbours, carries, zeros, the ends of the direct ranges.
std::vector<float> edge_values()
{
    std::vector<float> values = {
        0.0f,    -0.0f,      0.5f,   1.5f,          2.5f,      0.25f,      0.125f,
        9.25f,   40.25f,     0.05f,  0.15f,         0.35f,     0.45f,      2.45f,
        123.45f, 1.005f,     0.996f, 0.0996f,       99.95f,    99.99f,     999.95f,
        9999.5f, 0.004f,     0.005f, 0.006f,        1e-4f,     1e-5f,      9.99e-6f,
        1e-6f,   1e-30f,     45.0f,  12.345f,       999999.9f, 1234567.0f, 9999999.0f,
        1e7f,    8388607.5f, 1e8f,   3.4028235e38f, 0.7071f,   1.6612f,    60.6123f};
    std::vector<float> all;
    for (float v : values) {
        for (float x : {v, -v}) {
            all.push_back(x);
            all.push_back(std::nextafter(x, 0.0f));
            all.push_back(std::nextafter(x, 1e30f));
        }
    }
    all.push_back(std::bit_cast<float>(std::uint32_t{1})); // the smallest subnormal
    return all;
}

TEST(EditDirect, FAgreesWithTheExpansionAtTiesCarriesAndEnds)
{
    for (float value : edge_values()) {
        for (int d = 0; d <= 4; ++d) {
            for (bool plus : {false, true}) {
                std::string direct = direct_f(value, d, plus);
                if (direct == "-")
                    continue;
                EXPECT_EQ(direct, general_f(value, d, plus))
                    << std::hexfloat << value << " d=" << d << (plus ? " SP" : "");
            }
        }
    }
}

TEST(EditDirect, FTakesTheFieldsOfTheResultsFileAndDeclinesTheRest)
{
    EXPECT_EQ(direct_f(43.0f, 2, false), "43.00");
    EXPECT_EQ(direct_f(0.5f, 2, false), ".50");
    EXPECT_EQ(direct_f(-0.04f, 1, false), ".0"); // rounds to zero: no sign
    EXPECT_EQ(direct_f(-0.4f, 0, false), "0.");
    EXPECT_EQ(direct_f(-2.5f, 0, false), "-3.");
    EXPECT_EQ(direct_f(0.996f, 2, false), "1.00");
    EXPECT_EQ(direct_f(-0.001f, 2, true), "+.00");
    EXPECT_EQ(direct_f(1.0f, 5, false), "-"); // 10^5 times the value may be inexact
    EXPECT_EQ(direct_f(1e7f, 0, false), "-"); // eight significant digits
    EXPECT_EQ(direct_f(std::bit_cast<float>(0x7F800000u), 1, false), "-");
    EXPECT_EQ(direct_f(std::bit_cast<float>(0xFFC00000u), 1, false), "-");
}

TEST(EditDirect, ListDirectedAgreesWithTheExpansion)
{
    for (float value : edge_values()) {
        std::string direct = direct_list(value);
        if (direct == "-")
            continue;
        EXPECT_EQ(direct, general_list(value)) << std::hexfloat << value;
    }
    EXPECT_EQ(direct_list(1e-4f), "1.000000E-04"); // 9.99999975E-5, a carry
    EXPECT_EQ(direct_list(-0.25f), "-2.500000E-01");
    EXPECT_EQ(direct_list(999999.94f), "999999.900000");
    EXPECT_EQ(direct_list(-0.0f), "0.000000E+00");
    EXPECT_EQ(direct_list(1e7f), "-");
    EXPECT_EQ(direct_list(9e-6f), "-");
}

// A sample spread over every bit pattern, negative values and subnormals included.
TEST(EditDirect, AgreesWithTheExpansionOnASampleOfAllValues)
{
    int differences = 0;
    for (std::uint64_t p = 0; p < (std::uint64_t{1} << 32); p += 65521) {
        float value = std::bit_cast<float>(static_cast<std::uint32_t>(p));
        if (!std::isfinite(value))
            continue;
        std::string list = direct_list(value);
        if (list != "-" && list != general_list(value) && differences++ < 5)
            ADD_FAILURE() << "list-directed " << std::hexfloat << value;
        for (int d = 0; d <= 4; ++d) {
            std::string f = direct_f(value, d, false);
            if (f != "-" && f != general_f(value, d, false) && differences++ < 5)
                ADD_FAILURE() << "F d=" << d << " of " << std::hexfloat << value;
        }
    }
    EXPECT_EQ(differences, 0);
}

// Every digit count, zeros inside and in front of the lanes, both signs, the ends of
// the range the words cover; then a sample of all integers.
TEST(EditDirect, IntegerWordsAreTheDecimalCharacters)
{
    for (std::int32_t value :
         {0,        1,        -1,        7,        10,        -10,      99,      100,
          -305,     1000,     9999,      10000,    -10001,    123456,   7000007, -9999999,
          10000000, 12345678, -12345678, 99999999, -99999999, 50000000, -1000000})
        EXPECT_EQ(integer_words(value), integer_chars(value)) << value;
    EXPECT_EQ(integer_words(100000000), "-");
    EXPECT_EQ(integer_words(-100000000), "-");
    EXPECT_EQ(integer_words(std::numeric_limits<std::int32_t>::min()), "-");
    int differences = 0;
    for (std::int64_t value = -100000000; value <= 100000000; value += 9973) {
        auto v = static_cast<std::int32_t>(value);
        std::string words = integer_words(v);
        if (words != "-" && words != integer_chars(v) && differences++ < 5)
            ADD_FAILURE() << "integer " << v;
    }
    EXPECT_EQ(differences, 0);
}

} // namespace
