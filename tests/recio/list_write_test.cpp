// List-directed output of reals in-process: the fixed and exponent forms, the corners
// of rounding, zero and the special values, as a console record shows them.
#include "recio/statement.hpp"
#include "support/memory_console.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// One list-directed WRITE of `value`; what the console shows, its line end written.
std::string shown(float value)
{
    support::memory_console console("");
    recio::begin_write(console.io, recio::console_unit);
    recio::write_real4_item(console.io, value);
    recio::end_write(console.io);
    recio::write_console_line_end(console.io.units);
    return console.output.bytes;
}

float bits(std::uint32_t pattern) { return std::bit_cast<float>(pattern); }

TEST(ListWrite, RealsInTheirFifteenColumnField)
{
    const std::pair<float, const char*> cases[] = {
        {9999999.0f, " 9999999.000000\r\n"},
        {-9999999.0f, "-9999999.000000\r\n"},
        {1.0e7f, "   1.000000E+07\r\n"},
        {0.0f, "   0.000000E+00\r\n"},
        {-0.0f, "   0.000000E+00\r\n"},
        {1.0e-4f, "   1.000000E-04\r\n"},
        {-1234567.0f, "-1234567.000000\r\n"},
        {999999.94f, "  999999.900000\r\n"},
        {0.5f, "   5.000000E-01\r\n"},
        {12.345678f, "      12.345680\r\n"},
        {3.4028235e38f, "   3.402823E+38\r\n"},
        {bits(1), "   1.401298E-45\r\n"},
        {bits(0x80000001u), "  -1.401298E-45\r\n"},
        // Special values fill 13 columns; a signalling NaN shows as a quiet one.
        {bits(0x7F800001u), "  1#QNAN.......\r\n"},
        {bits(0xFFC00000u), "  1#IND........\r\n"},
        {bits(0x7F800000u), "  1#INF........\r\n"},
        {bits(0xFF800000u), "  1#INF........\r\n"},
        {bits(0xFFC00001u), "  1#QNAN.......\r\n"},
    };
    for (const auto& [value, screen] : cases)
        EXPECT_EQ(shown(value), screen) << std::hex << std::bit_cast<std::uint32_t>(value);
}

void text_item(recio::io_state& io, std::string_view text)
{
    recio::write_text_item(io, text.data(), static_cast<int>(text.size()));
}

// A console statement places its items as they come; a statement started inside it
// still writes its record first, and the outer record keeps what was placed before,
// also across a record change.
TEST(ListWrite, AStatementInsideAnotherWritesItsRecordFirst)
{
    support::memory_console console("");
    recio::io_state& io = console.io;
    recio::begin_write(io, recio::console_unit);
    text_item(io, "ab");
    recio::begin_write(io, recio::console_unit);
    text_item(io, "cd");
    recio::end_write(io);
    text_item(io, "ef");
    recio::write_real4_item(io, 1.5f);
    recio::end_write(io);

    const std::string sixty(60, 'x');
    recio::begin_write(io, recio::console_unit);
    recio::write_int4_item(io, 12);
    text_item(io, sixty); // the real after it needs a record of its own
    recio::begin_write(io, recio::console_unit);
    text_item(io, "inner");
    recio::end_write(io);
    recio::write_real4_item(io, 1.0f);
    text_item(io, "end");
    recio::end_write(io);
    recio::write_console_line_end(io.units);
    EXPECT_EQ(console.output.bytes, "cd\r\nabef       1.500000\r\ninner\r\n         12" + sixty +
                                        "\r\n      1.000000end\r\n");
}

} // namespace
