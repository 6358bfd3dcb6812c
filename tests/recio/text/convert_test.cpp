// Value texts of input: the syntax and rounding of a real, and repeat counts.
#include "recio/text/convert.hpp"
#include "support/value_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using support::error_text;
using support::hex;

// The bits of the converted value, or the error number.
std::string convert(std::string_view text)
{
    float value = 0.0f;
    if (int error = recio::real_from_text(text, value))
        return error_text(error);
    return hex(value);
}

std::string repeat_count(std::string_view text)
{
    std::int32_t count = 0;
    if (int error = recio::repeat_count_from_text(text, count))
        return error_text(error);
    return std::to_string(count);
}

struct text_case {
    std::string text;
    std::string expected;
};

TEST(RealSyntax, WholeTextMustBeAReal)
{
    const char* accepted[] = {"5",    "5.",     ".5",     "0.5",  "+5",     "-5",  "1e5",
                              "1E5",  "1d5",    "1D5",    "1e+5", "1e-5",   "1+5", "1-5",
                              "1.e5", "-.5e-1", "+.5D+1", "007",  "1.5+03", "0e0"};
    for (const char* text : accepted)
        EXPECT_NE(convert(text), "F6103") << text;
    const char* refused[] = {"",    "abc",   "+",     "-",    ".",     "e5",   "1e",       "1e+",
                             "5-",  "1.2.3", "45abc", "0x10", "1e5.5", "--5",  "Infinity", "NaN",
                             "inf", "1e5e5", "1..2",  ".e5",  "+-5",   "1 5",  "5 ",       "1e 5",
                             "1,5", "1e5+",  "d5",    "1f5",  "12a",   "\x1a", "5\t"};
    for (const char* text : refused)
        EXPECT_EQ(convert(text), "F6103") << "'" << text << "'";
}

TEST(RealValue, DecimalValueOfMantissaAndExponent)
{
    const text_case cases[] = {
        {"45", hex(45.0f)},
        {"45.", hex(45.0f)},
        {".5", hex(0.5f)},
        {"+5", hex(5.0f)},
        {"-12.5e1", hex(-125.0f)},
        {"1d2", hex(100.0f)},
        {"1.5+3", hex(1500.0f)},
        {"10-5", hex(1e-4f)},
        {"1E-2", hex(0.01f)},
        {"0.1", "3DCCCCCD"},
        {"-0", "80000000"},
        {"-0.000e99", "80000000"},
        {"0e999999999999999999", "00000000"},
        // Leading zeros are not significant, before the point or after it.
        {"0000000000000000000000000000001.5", hex(1.5f)},
        {"0.00000000000000000000000000000000000015", hex(1.5e-37f)},
        // Integer digits past the 24th still scale the value.
        {"1000000000000000000000000000000", hex(1e30f)},
        {"123456789012345678901234567890.9", hex(123456789012345678901234567890.9f)},
    };
    for (const auto& test : cases)
        EXPECT_EQ(convert(test.text), test.expected) << test.text;
}

TEST(RealValue, RoundsToDoubleFirstThenToSingleWithTiesToEven)
{
    const text_case cases[] = {
        // Just above the midpoint between 1 and the next single: the double is the
        // midpoint itself, and the tie goes to the even neighbour, 1.
        {"1.00000005960464477539063", "3F800000"},
        // Just below the midpoint between 1+2^-23 and 1+2^-22: again the midpoint as a
        // double, and the tie goes up to the even 1+2^-22.
        {"1.00000017881393432617187", "3F800002"},
        {"1.00000017881393432617188", "3F800002"},
        {"1.0000001788139343", "3F800002"},
        {"1.00000017881393", "3F800001"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(convert(test.text), test.expected) << test.text;
}

TEST(RealValue, OnlyTheFirst24SignificantDigitsTakePart)
{
    // 1.00000017881393421514957 lies below the double midpoint under 1+3*2^-24; the
    // 25th digit would lift the text above it and round to a tie that goes up.
    EXPECT_EQ(convert("1.00000017881393421514957"), "3F800001");
    EXPECT_EQ(convert("1.000000178813934215149573"), "3F800001");
    EXPECT_EQ(convert("1.00000017881393421514957999999999"), "3F800001");
    EXPECT_EQ(convert("1.000000178813934215149580"), "3F800002");
    EXPECT_EQ(convert("0.00001000000178813934215149573e5"), "3F800001");
}

TEST(RealValue, RangeOfDoubleAndSingle)
{
    ASSERT_EQ(3.402823466385289e38, std::nextafter(static_cast<double>(FLT_MAX), 1e300));
    const text_case cases[] = {
        {"3.4028234e38", "7F7FFFFF"},
        {"-3.4028234e38", "FF7FFFFF"},
        // The double just above the largest single still rounds to it; the next is refused.
        {"3.402823466385289e38", "7F7FFFFF"},
        {"-3.402823466385289e38", "FF7FFFFF"},
        {"3.40282346638529e38", "F6104"},
        {"3.4028235e38", "F6104"},
        {"-3.4028235e38", "F6104"},
        {"1e39", "F6104"},
        {"1e308", "F6104"},
        {"1.7976931348623157e308", "F6104"},
        {"1.7976931348623159e308", "F6102"},
        {"1e309", "F6102"},
        {"1e400", "F6102"},
        {"-1e400", "F6102"},
        {"1e99999999999999999999", "F6102"},
        // Below the ranges: subnormal or zero, never an error.
        {"1e-40", "000116C2"},
        {"1e-45", "00000001"},
        {"7.1e-46", "00000001"},
        {"7e-46", "00000000"},
        {"1e-50", "00000000"},
        {"-1e-50", "80000000"},
        {"4.9e-324", "00000000"},
        {"1e-400", "00000000"},
        {"-1e-400", "80000000"},
        {"1e-99999999999999999999", "00000000"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(convert(test.text), test.expected) << test.text;
}

TEST(RepeatCount, DecimalAndRadixForms)
{
    const text_case cases[] = {
        {"", "0"},
        {"3", "3"},
        {"+7", "7"},
        {"-5", "-5"},
        {"0", "0"},
        {"2147483647", "2147483647"},
        {"2147483648", "F6100"},
        {"-2147483648", "-2147483648"},
        {"-2147483649", "F6100"},
        {"99999999999999999999", "F6100"},
        {"2#101", "5"},
        {"#ff", "255"},
        {"#FF", "255"},
        {"36#zZ", "1295"},
        {"10#99", "99"},
        {"16#FFFFFFFF", "-1"},
        {"16#100000000", "F6100"},
        {"1#0", "F6303"},
        {"37#1", "F6303"},
        {"0#1", "F6303"},
        {"16#1#2", "F6302"},
        {"##", "F6302"},
        {"2#2", "F6101"},
        {"8#9", "F6101"},
        {"16#g", "F6101"},
        {"-16#1", "F6101"},
        {"12a", "F6101"},
        {"1.5", "F6101"},
        {"1e2", "F6101"},
        {"--1", "F6101"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(repeat_count(test.text), test.expected) << test.text;
}

// What a text is by std::from_chars: the double it reads, rounded to single precision;
// F6103 for a text it does not read whole, F6102 beyond the double range (0 below it),
// F6104 beyond the single range. The text is a sign, digits with a point, and an
// exponent with "e", as from_chars reads them, of at most 24 significant digits (which
// are all real_from_text takes).
std::string by_from_chars(std::string_view text)
{
    bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (end != text.data() + text.size() || error == std::errc::invalid_argument || text.empty() ||
        text[0] == 'e' || text[0] == 'E')
        return error_text(6103);
    if (error == std::errc::result_out_of_range) {
        std::size_t e = text.find_first_of("eE");
        bool below = e != std::string_view::npos && text[e + 1] == '-';
        if (!below)
            return error_text(6102);
        value = 0;
    }
    if (value > 3.402823466385289e38)
        return error_text(6104);
    return hex(static_cast<float>(negative ? -value : value));
}

// real_from_text gives the float std::from_chars gives for the same digits and
// exponent, where one multiplication or division is exact and beside it.
TEST(RealValue, SameAsFromCharsForDigitsAndExponents)
{
    auto expect_same = [](const std::string& digits, long long exponent) {
        std::string text = "0." + digits + "e" + std::to_string(exponent);
        EXPECT_EQ(convert(text), by_from_chars(text)) << text;
        EXPECT_EQ(convert("-" + text), by_from_chars("-" + text)) << text;
    };
    // Edges: the limits of exact digits and powers, ties of double rounding, the ends
    // of the double and single ranges.
    const std::pair<std::string, long long> edges[] = {
        {"1", 1},
        {"5", 0},
        {"45", 2},
        {"1", -21},
        {"1", 23},
        {"1", 24},
        {"1", -22},
        {"999999999999999", 15},
        {"999999999999999", -7},
        {"9999999999999999", 16},
        {"123456789012345", 37},
        {"123456789012345", -7},
        {"9007199254740993", 16}, // 2^53 + 1: a tie, beyond the exact digits
        {"900719925474099", 16},
        {"340282346638528859811704183484516925440", 39},
        {"34028234663852886", 39},
        {"34028235", 39},
        {"17976931348623157", 309},
        {"17976931348623159", 309},
        {"24703282292062328", -323},
        {"1", -400},
        {"1", 400},
        {"3", -1},
        {"7", -22},
        {"1000000000000001", 16},
    };
    for (const auto& [digits, exponent] : edges)
        expect_same(digits, exponent);
    // Random digit strings of 1 to 24 digits with exponents around both ways.
    std::uint64_t seed = 0x9E3779B97F4A7C15u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 20000; ++i) {
        int count = 1 + static_cast<int>(next() % (i % 2 == 0 ? 15 : 24));
        std::string digits(1, static_cast<char>('1' + next() % 9));
        while (static_cast<int>(digits.size()) < count)
            digits += static_cast<char>('0' + next() % 10);
        long long exponent = static_cast<long long>(next() % (i % 3 == 0 ? 640 : 60)) -
                             (i % 3 == 0 ? 320 : 22) + (i % 5 == 0 ? count : 0);
        expect_same(digits, exponent);
    }
}

// The texts people type, the plain decimals that one exact operation converts, and
// those beside them that take the general way, all as from_chars reads them.
TEST(RealValue, PlainDecimalsAndTheirNeighboursAsFromCharsReadsThem)
{
    const char* texts[] = {"8",
                           "-57.",
                           "-6.55",
                           "15.52",
                           "131",
                           "11.",
                           ".5",
                           "+0",
                           "-0",
                           "-0.0",
                           "00000000000000000000000000.",
                           "0.000000000000000000000000000000000000000000000000",
                           "999999999999999",
                           "0.0000000000000000000001",
                           "123456789012345",
                           "1234567890.12345",
                           "000000000000000000001234567890.12345",
                           "1e5",
                           "1234567890123456",
                           "1.000000000000000",
                           "0.00000000000000000000001",
                           "0.000000000000000000000000000000000000000000000001",
                           "1000000000000000000000000",
                           "99999999999999999999",
                           "18446744073709551616",
                           "00000000000000000000001.5"};
    for (const char* text : texts)
        EXPECT_EQ(convert(text), by_from_chars(text)) << text;
    for (const char* text : {"", "+", ".", "-.", "5 ", " 5", "1.2.3", "--5", "abc"})
        EXPECT_EQ(convert(text), "F6103") << "'" << text << "'";
    EXPECT_EQ(convert("1+5"), hex(1e5f));
    EXPECT_EQ(convert("1d0"), hex(1.0f));
}

// The scale of formatted input: implied decimals without a point, and the scale
// factor where there is no exponent, within 10^22 and beyond.
TEST(RealValue, ImpliedDecimalsAndTheScaleFactor)
{
    struct scaled_case {
        const char* text;
        int implied_digits;
        int scale_factor;
        float value;
    };
    const scaled_case cases[] = {
        {"12345", 2, 0, 123.45f}, {"123.45", 2, 1, 12.345f}, {"12345", 0, -22, 1.2345e26f},
        {"0", 99, 99, 0.0f},      {"1", 23, 0, 1e-23f},      {"1", 0, -23, 1e23f},
        {"1e2", 5, 3, 1e-3f},     {"-25", 1, 0, -2.5f}, // an exponent, not the scale factor
    };
    for (const scaled_case& c : cases) {
        float value = 0.0f;
        EXPECT_EQ(recio::real_from_text(c.text, value, c.implied_digits, c.scale_factor), 0)
            << c.text;
        EXPECT_EQ(hex(value), hex(c.value))
            << c.text << " " << c.implied_digits << " " << c.scale_factor;
    }
}

// Every text of up to six characters of digits and points, with and without a sign in
// front.
TEST(RealValue, EveryShortTextOfDigitsAndPointsAsFromCharsReadsIt)
{
    const std::string alphabet = "0123456789.";
    long read = 0;
    std::string text;
    for (std::size_t length = 1; length <= 6; ++length) {
        std::vector<std::size_t> index(length, 0);
        text.assign(length, alphabet[0]);
        for (;;) {
            std::string expected = by_from_chars(text);
            ASSERT_EQ(convert(text), expected) << text;
            read += expected != "F6103" ? 1 : 0;
            if (length <= 5) {
                ASSERT_EQ(convert("-" + text), by_from_chars("-" + text)) << text;
                ASSERT_EQ(convert("+" + text), by_from_chars("+" + text)) << text;
            }
            std::size_t i = 0;
            while (i < length && ++index[i] == alphabet.size()) {
                index[i] = 0;
                text[i] = alphabet[0];
                ++i;
            }
            if (i == length)
                break;
            text[i] = alphabet[index[i]];
        }
    }
    EXPECT_GT(read, 1000000); // the digit texts alone number 1,111,110
}

// Random decimals of 1 to 22 digits with the point anywhere, leading and trailing
// zeros, and the scales of formatted input, against from_chars with the scale as an
// exponent.
TEST(RealValue, RandomDecimalsWithTheirScalesAsFromCharsReadsThem)
{
    std::uint64_t seed = 0x2545F4914F6CDD1Du;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 400000; ++i) {
        std::string text;
        if (next() % 3 == 0)
            text += next() % 2 == 0 ? '-' : '+';
        int zeros = next() % 4 == 0 ? static_cast<int>(next() % 12) : 0;
        text.append(static_cast<std::size_t>(zeros), '0');
        int count = 1 + static_cast<int>(next() % 22);
        for (int d = 0; d < count; ++d)
            text += static_cast<char>('0' + next() % 10);
        bool point = next() % 8 != 0;
        if (point) {
            std::size_t first = text[0] == '-' || text[0] == '+' ? 1 : 0;
            auto at = first + static_cast<std::size_t>(next() % (text.size() - first + 1));
            text.insert(at, 1, '.');
        }
        int implied = i % 4 == 0 ? static_cast<int>(next() % 30) - 5 : 0;
        int scale = i % 4 == 1 ? static_cast<int>(next() % 50) - 25 : 0;
        float value = 0.0f;
        int error = recio::real_from_text(text, value, implied, scale);
        std::string got = error != 0 ? error_text(error) : hex(value);
        std::string scaled = text + "e" + std::to_string(-scale - (point ? 0 : implied));
        ASSERT_EQ(got, by_from_chars(scaled)) << text << " " << implied << " " << scale;
    }
}

} // namespace
