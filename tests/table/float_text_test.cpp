// The numbers of CSV and JSON tables: float_text writes the very bytes of std::to_chars
// for a float, and never more than it promises.
#include "table/values/float_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string library_text(float value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The text, after checking that float_text keeps to its bound: no more characters than
// it, and no byte written past it.
std::string written(float value)
{
    char area[table::float_text_max + 8];
    std::memset(area, '#', sizeof area);
    char* end = table::float_text(value, area);
    auto length = end - area;
    EXPECT_GT(length, 0);
    EXPECT_LE(length, table::float_text_max);
    for (char* rest = area + table::float_text_max; rest < area + sizeof area; ++rest)
        EXPECT_EQ(*rest, '#');
    return std::string(area, static_cast<std::size_t>(length));
}

std::string hex(std::uint32_t bits)
{
    char text[16];
    return std::string(text, std::to_chars(text, text + sizeof text, bits, 16).ptr);
}

TEST(FloatText, EdgeCasesAndTableValuesAsToCharsWritesThem)
{
    using limits = std::numeric_limits<float>;
    const float values[] = {0.0f, -0.0f, limits::denorm_min(), -limits::denorm_min(),
                            std::bit_cast<float>(std::uint32_t{0x007fffff}), // largest subnormal
                            limits::min(), std::bit_cast<float>(std::uint32_t{0x01000000}),
                            limits::max(), -limits::max(),
                            // around the switch between fixed and scientific, ties among them
                            1e-5f, 1e-4f, 0.0001f, 1.5e-4f, 0.001f, 0.00125f, 0.1f, 1e4f, 1e5f,
                            12345.0f, 123456.0f, 1234567.0f, 12345678.0f, 123456790.0f,
                            1.2345679e11f, 1.5e13f, 1e10f, 1e15f, 1e16f,
                            // whole numbers, written with all their digits in fixed notation
                            90.0f, 180.0f, 16777215.0f, 16777216.0f, 16777218.0f, 33554436.0f,
                            // what tables hold
                            43.5f, 12.25f, 0.1234567f, -105.1786f, 1366.1f, 1.5e-7f, 23.45f, -0.5f};
    for (float value : values) {
        SCOPED_TRACE(hex(std::bit_cast<std::uint32_t>(value)));
        EXPECT_EQ(written(value), library_text(value));
    }
    // The smallest subnormals, whose intervals hold decimals of one or two digits only.
    for (std::uint32_t bits = 1; bits < 256; ++bits) {
        auto value = std::bit_cast<float>(bits);
        SCOPED_TRACE(hex(bits));
        EXPECT_EQ(written(value), library_text(value));
    }
    // Every power of two: the irregular intervals of the significand 1.
    for (std::uint32_t biased = 0; biased < 0xff; ++biased) {
        auto value = std::bit_cast<float>(biased << 23);
        SCOPED_TRACE(hex(biased << 23));
        EXPECT_EQ(written(value), library_text(value));
    }
}

TEST(FloatText, SignsOfZeroInfinityAndNan)
{
    // The forms the tables' readers see, whatever a NaN's payload.
    const float inf = std::numeric_limits<float>::infinity();
    struct named {
        float value;
        const char* text;
    };
    const named cases[] = {{0.0f, "0"},
                           {-0.0f, "-0"},
                           {inf, "inf"},
                           {-inf, "-inf"},
                           {std::bit_cast<float>(std::uint32_t{0x7fc00000}), "nan"},
                           {std::bit_cast<float>(std::uint32_t{0x7f800001}), "nan"},
                           {std::bit_cast<float>(std::uint32_t{0xffffffff}), "-nan"},
                           {std::bit_cast<float>(std::uint32_t{0xff800001}), "-nan"}};
    for (const named& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(written(c.value), c.text);
        EXPECT_EQ(written(c.value), library_text(c.value));
    }
}

TEST(FloatText, RandomBitPatternsAsToCharsWritesThem)
{
    std::mt19937 bits(20270104);
    int differences = 0;
    for (int i = 0; i < 4'000'000; ++i) {
        std::uint32_t pattern = bits();
        auto value = std::bit_cast<float>(pattern);
        char mine[table::float_text_max];
        std::string got(mine, table::float_text(value, mine));
        std::string want = library_text(value);
        if (got != want && ++differences <= 10)
            ADD_FAILURE() << hex(pattern) << ": \"" << got << "\", to_chars \"" << want << "\"";
    }
    EXPECT_EQ(differences, 0);
}

} // namespace
