// The editors that choose their own exact short way give the characters of the general
// way through the decimal expansion (tools/edit-check compares every finite value;
// these are the values where a slip would show first, and a sample), and the one
// digit generator they all build on.
#include "recio/text/decimal.hpp"
#include "recio/text/digits.hpp"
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

using recio::real_way;

// Fw.d of `value` with no width, the editor's own way or through the expansion.
std::string f_text(float value, int d, bool plus_signs, real_way way = real_way::shortest)
{
    char area[recio::edit_area_size];
    char* end = area + sizeof area;
    recio::format_descriptor descriptor{recio::entry_kind::f, recio::shared_sub_kind::none, 0, d,
                                        2};
    recio::edit_count n = recio::edit_f(value, descriptor, 0, plus_signs, end, way);
    return std::string(end - n, static_cast<std::size_t>(n));
}

std::string list_text(float value, real_way way = real_way::shortest)
{
    recio::list_field field = recio::edit_list_real(value, way);
    return std::string(field.begin(), static_cast<std::size_t>(field.count));
}

std::string integer_text(std::int32_t value)
{
    recio::list_field field = recio::edit_list_integer(value);
    return std::string(field.begin(), static_cast<std::size_t>(field.count));
}

std::string integer_chars(std::int32_t value)
{
    char chars[16];
    return std::string(chars, std::to_chars(chars, chars + sizeof chars, value).ptr);
}

// Ties and their neighbours, carries, zeros, the ends of the short ways' ranges.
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

TEST(EditShortWays, FAgreesWithTheExpansionAtTiesCarriesAndEnds)
{
    for (float value : edge_values()) {
        for (int d = 0; d <= 6; ++d) {
            for (bool plus : {false, true}) {
                EXPECT_EQ(f_text(value, d, plus), f_text(value, d, plus, real_way::expansion))
                    << std::hexfloat << value << " d=" << d << (plus ? " SP" : "");
            }
        }
    }
}

TEST(EditShortWays, FFieldsOfTheResultsFileAndBeyondTheShortWay)
{
    struct f_case {
        float value;
        int d;
        bool plus;
        const char* text;
    };
    const f_case cases[] = {
        {43.0f, 2, false, "43.00"},
        {0.5f, 2, false, ".50"},
        {-0.04f, 1, false, ".0"}, // rounds to zero: no sign
        {-0.4f, 0, false, "0."},
        {-2.5f, 0, false, "-3."},
        {0.996f, 2, false, "1.00"},
        {-0.001f, 2, true, "+.00"},
        {172.0f, 0, false, "172."},
        {9999999.0f, 0, false, "9999999."},
        {-1234.5f, 3, true, "-1234.500"},
        // Beyond the short way: 10^5 times the value may be inexact, eight digits.
        {1.0f, 5, false, "1.00000"},
        {1e7f, 0, false, "10000000."},
        {123456.7f, 4, false, "123456.7000"},
    };
    for (const f_case& c : cases)
        EXPECT_EQ(f_text(c.value, c.d, c.plus), c.text) << c.value << " d=" << c.d;
    // An infinity or NaN fills its field, whichever way is asked for.
    for (real_way way : {real_way::shortest, real_way::expansion}) {
        char area[recio::edit_area_size];
        char* end = area + sizeof area;
        recio::format_descriptor f6{recio::entry_kind::f, recio::shared_sub_kind::none, 6, 1, 2};
        EXPECT_EQ(recio::edit_f(std::bit_cast<float>(0x7F800000u), f6, 0, false, end, way), 6);
        EXPECT_EQ(std::string(end - 6, end), "1#INF.");
        EXPECT_EQ(recio::edit_f(std::bit_cast<float>(0xFFC00000u), f6, 0, true, end, way), 6);
        EXPECT_EQ(std::string(end - 6, end), "1#IND.");
    }
}

TEST(EditShortWays, ListDirectedAgreesWithTheExpansion)
{
    for (float value : edge_values())
        EXPECT_EQ(list_text(value), list_text(value, real_way::expansion))
            << std::hexfloat << value;
    const std::pair<float, const char*> cases[] = {
        {1e-4f, "1.000000E-04"}, // 9.99999975E-5, a carry
        {-0.25f, "-2.500000E-01"},
        {999999.94f, "999999.900000"},
        {-0.0f, "0.000000E+00"},
        {1e7f, "1.000000E+07"},
        {9e-6f, "9.000000E-06"},
        {0.99999994f, "9.999999E-01"},
        {std::bit_cast<float>(0x7F800001u), "1#QNAN......."},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(list_text(value), text) << std::hexfloat << value;
}

// A sample spread over every bit pattern, negative values and subnormals included.
TEST(EditShortWays, AgreeWithTheExpansionOnASampleOfAllValues)
{
    int differences = 0;
    for (std::uint64_t p = 0; p < (std::uint64_t{1} << 32); p += 65521) {
        float value = std::bit_cast<float>(static_cast<std::uint32_t>(p));
        if (!std::isfinite(value))
            continue;
        if (list_text(value) != list_text(value, real_way::expansion) && differences++ < 5)
            ADD_FAILURE() << "list-directed " << std::hexfloat << value;
        for (int d = 0; d <= 4; ++d) {
            if (f_text(value, d, false) != f_text(value, d, false, real_way::expansion) &&
                differences++ < 5)
                ADD_FAILURE() << "F d=" << d << " of " << std::hexfloat << value;
        }
    }
    EXPECT_EQ(differences, 0);
}

// Every digit count, zeros inside and in front of the pairs, both signs, both ends of
// the range; then a sample of all integers.
TEST(EditShortWays, ListIntegersAreTheirDecimalCharacters)
{
    for (std::int32_t value : {0,
                               1,
                               -1,
                               7,
                               10,
                               -10,
                               99,
                               100,
                               -305,
                               1000,
                               9999,
                               10000,
                               -10001,
                               123456,
                               7000007,
                               -9999999,
                               10000000,
                               12345678,
                               -12345678,
                               99999999,
                               -99999999,
                               100000000,
                               -100000000,
                               1000000007,
                               std::numeric_limits<std::int32_t>::max(),
                               std::numeric_limits<std::int32_t>::min()})
        EXPECT_EQ(integer_text(value), integer_chars(value)) << value;
    int differences = 0;
    for (std::int64_t value = std::numeric_limits<std::int32_t>::min();
         value <= std::numeric_limits<std::int32_t>::max(); value += 999983) {
        auto v = static_cast<std::int32_t>(value);
        if (integer_text(v) != integer_chars(v) && differences++ < 5)
            ADD_FAILURE() << "integer " << v;
    }
    EXPECT_EQ(differences, 0);
}

// The one generator: the digits, at least `at_least` of them, right-justified, and not
// a byte in front of them written.
TEST(DigitGenerator, DigitsAndLeadingZerosEndWhereTheyAreToEnd)
{
    struct digits_case {
        std::uint32_t n;
        int at_least;
        const char* digits;
    };
    const digits_case cases[] = {
        {0, 0, ""},
        {0, 1, "0"},
        {0, 2, "00"},
        {0, 5, "00000"},
        {7, 0, "7"},
        {7, 1, "7"},
        {7, 2, "07"},
        {7, 3, "007"},
        {42, 0, "42"},
        {42, 3, "042"},
        {42, 4, "0042"},
        {100, 0, "100"},
        {100, 1, "100"},
        {1000, 0, "1000"},
        {10000, 9, "000010000"},
        {123456, 2, "123456"},
        {9999999, 1, "9999999"},
        {99999999, 12, "000099999999"},
        {100000000, 1, "100000000"},
        {4294967295u, 1, "4294967295"},
        {5, 20, "00000000000000000005"},
    };
    for (const digits_case& c : cases) {
        char buffer[40];
        std::memset(buffer, '#', sizeof buffer);
        char* end = buffer + 32;
        char* start = recio::put_digits(end, c.n, c.at_least);
        EXPECT_EQ(std::string(start, end), c.digits) << c.n << " at least " << c.at_least;
        EXPECT_EQ(std::string(buffer, start),
                  std::string(static_cast<std::size_t>(start - buffer), '#'))
            << c.n << " at least " << c.at_least;
        EXPECT_EQ(std::string(end, buffer + sizeof buffer), "########");
    }
}

} // namespace
