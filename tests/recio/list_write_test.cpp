// List-directed output of reals in-process: the fixed and exponent forms, the corners
// of rounding, zero and the special values, as a console record shows them.
#include "recio/statement.hpp"
#include "support/memory_console.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

// A console statement places its items as they come, a file unit's statement edits
// them all at its end: the records must be the same. The console shows each record
// after its leading blank (the carriage control), the file keeps it; both end records
// with CR LF, and a statement of no items is an empty record in the file. Random statements of
// texts (empty up to longer than a record), reals and integers, mixed so that items fit, just fit
// and spill over.
TEST(ListWrite, ItemsPlacedAtOnceMakeTheRecordsOfItemsEditedAtTheEnd)
{
    std::mt19937 random(20261222);
    const float reals[] = {0.0f,      -1.5f, 43.25f,      1.0e-5f, -3.4e38f,
                           123456.7f, 0.1f,  -9999999.0f, -2.5e-5f};
    for (int statement = 0; statement < 400; ++statement) {
        support::memory_console console("");
        recio::io_state& io = console.io;
        recio::memory_sink file;
        recio::connect_unit(io.units, recio::make_file_record(4, &file, "list.txt", true));
        int count = std::uniform_int_distribution<int>(0, 12)(random);
        std::vector<int> kinds;
        std::vector<std::string> texts;
        std::vector<float> real_values;
        std::vector<std::int32_t> integers;
        for (int i = 0; i < count; ++i) {
            int kind = std::uniform_int_distribution<int>(0, 2)(random);
            kinds.push_back(kind);
            int length = std::uniform_int_distribution<int>(0, 100)(random);
            if (length > 30 && length < 75)
                length %= 8; // mostly short texts, some near and past the record
            texts.emplace_back(static_cast<std::size_t>(length), static_cast<char>('a' + i));
            real_values.push_back(reals[random() % std::size(reals)]);
            integers.push_back(static_cast<std::int32_t>(random()));
        }
        for (int unit : {recio::console_unit, 4}) {
            recio::begin_write(io, unit);
            for (int i = 0; i < count; ++i) {
                if (kinds[i] == 0)
                    text_item(io, texts[i]);
                else if (kinds[i] == 1)
                    recio::write_real4_item(io, real_values[i]);
                else
                    recio::write_int4_item(io, integers[i]);
            }
            recio::end_write(io);
        }
        recio::close_unit(io, 4);
        recio::write_console_line_end(io.units);
        std::string expected;
        for (std::size_t at = 0; at < file.bytes.size();) {
            std::size_t end = file.bytes.find("\r\n", at);
            ASSERT_NE(end, std::string::npos);
            if (end > at) { // a statement of no items makes an empty file record
                ASSERT_EQ(file.bytes[at], ' ');
                ++at;
            }
            expected += file.bytes.substr(at, end - at) + "\r\n";
            at = end + 2;
        }
        ASSERT_EQ(console.output.bytes, expected) << "statement " << statement;
    }
}

} // namespace
