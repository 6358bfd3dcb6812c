/*
 * Checks how a float becomes decimal digits and an exponent, and how those digits are then rounded
 * to a precision. Fixed tables cover ordinary values, zeros, infinities, NaNs and carries. A sweep
 * over bit patterns then compares the expansion with one that a support routine derives from text.
 */
#include "recio/text/decimal.hpp"
#include "support/exact_expansion.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace {

// The point stands before the first digit: 45.5 is .455 times 10^2, so digits "455" and exponent
// 2.
struct expansion_case {
    float value;
    const char* digits;
    int exponent;
    bool negative;
};

std::string digits_of(const recio::decimal_expansion& e) { return std::string(e.digits, e.count); }

TEST(DecimalExpansion, DigitsAndExponentOfExactValue)
{
    // At most 17 significant digits are kept, the last one rounded, and trailing zeros are
    // dropped: 1.0 gives "1", not a row of zeros.
    const expansion_case cases[] = {
        {1.0f, "1", 1, false},
        {45.5f, "455", 2, false},
        {-12.345f, "12345000267028809", 2, true}, // 12.34500026702880859375
        {0.5f, "5", 0, false},
        {1.0e-5f, "99999997473787516", -5, false},
        {123456789.0f, "123456792", 9, false},
        {999999.94f, "9999999375", 6, false},
        {0.1f, "10000000149011612", 0, false},
        {3.4028235e38f, "34028234663852886", 39, false},
        {std::bit_cast<float>(std::uint32_t{1}), "14012984643248171", -44, false},
    };
    for (const auto& c : cases) {
        auto e = recio::expand_real4(c.value);
        EXPECT_EQ(digits_of(e), c.digits) << c.value;
        EXPECT_EQ(e.exponent, c.exponent) << c.value;
        EXPECT_EQ(e.negative, c.negative) << c.value;
        EXPECT_EQ(e.special, recio::special_value::none);
    }
}

TEST(DecimalExpansion, ZeroOfEitherSignHasNoSign)
{
    for (float zero : {0.0f, -0.0f}) {
        auto e = recio::expand_real4(zero);
        EXPECT_EQ(digits_of(e), "0");
        EXPECT_EQ(e.exponent, 0);
        EXPECT_FALSE(e.negative);
    }
}

TEST(DecimalExpansion, SpecialValuesByBits)
{
    // The sign and the low bits tell the NaNs apart: FFC00000 alone is indefinite, while clearing
    // its sign or setting its lowest bit makes it a plain quiet NaN.
    const std::pair<std::uint32_t, recio::special_value> cases[] = {
        {0x7F800000, recio::special_value::infinity},
        {0xFF800000, recio::special_value::infinity},
        {0xFFC00000, recio::special_value::indefinite},
        {0x7FC00000, recio::special_value::quiet_nan},
        {0xFFC00001, recio::special_value::quiet_nan},
        {0x7F800001, recio::special_value::signalling_nan},
    };
    for (auto [bits, special] : cases)
        EXPECT_EQ(recio::expand_real4(std::bit_cast<float>(bits)).special, special)
            << std::hex << bits;
    EXPECT_EQ(recio::special_text(recio::special_value::indefinite), "1#IND");
}

TEST(DecimalExpansion, RoundingCarriesThroughNines)
{
    struct round_case {
        const char* digits;
        int precision;
        const char* result;
        bool carried;
    };
    // The first dropped digit decides, and a 5 goes up even after an even digit: "25" at 1 gives
    // "3". A carry that stops inside keeps its zeros ("1995" gives "200"); one that runs out of
    // the front leaves a lone "1" and returns true. At precision 0, "45" vanishes but "5" becomes
    // that "1".
    const round_case cases[] = {
        {"99999997", 7, "1", true},
        {"12345678", 7, "1234568", false},
        {"12345674", 7, "1234567", false},
        {"25", 1, "3", false},
        {"45", 0, "", false},
        {"5", 0, "1", true},
        {"123", 5, "123", false},
        {"1995", 3, "200", false},
    };
    for (const auto& c : cases) {
        char digits[18] = {};
        std::string text = c.digits;
        text.copy(digits, text.size());
        int count = static_cast<int>(text.size());
        // Digits and count are both changed in place, so the count must be read after the call.
        bool carried = recio::round_digits(digits, count, c.precision);
        EXPECT_EQ(std::string(digits, count), c.result) << c.digits << " at " << c.precision;
        EXPECT_EQ(carried, c.carried) << c.digits;
    }
}

TEST(DecimalExpansion, AgreesWithTheExactTextAcrossTheRange)
{
    // Every 4099th bit pattern, subnormals to the largest finite value.
    for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 4099) {
        float value = std::bit_cast<float>(bits);
        auto got = recio::expand_real4(value);
        support::exact_expansion want = support::expansion_by_text(value);
        // Stops at the first mismatch, since a fault here could repeat over some half a million
        // samples.
        ASSERT_EQ(digits_of(got), want.digits) << std::hex << bits;
        ASSERT_EQ(got.exponent, want.exponent) << std::hex << bits;
    }
}

} // namespace
