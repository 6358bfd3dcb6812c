// Random bytes as standard input, read by READ statements until the first run-time
// error: no crash, no hang, and every failure one of the console-input or
// list-directed-input errors.
//
// The first byte chooses how: bit 0 makes the console a terminal (one typed line per
// read, a Ctrl-D ending a line), otherwise the bytes are a file; bits 1-2 choose the
// statements (one real each, three reals each, "(A15)" and a real by turns, a
// list-directed text and a real by turns). The console is in memory, fresh per input.
// The same bytes, taken as one value text, check the short way of reading a real
// against the general parse.
#include "recio/statement.hpp"
#include "recio/text/convert.hpp"
#include "runtime/errors.hpp"
#include "support/memory_console.hpp"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool expected_error(int number)
{
    switch (number) {
    case 6100:
    case 6101:
    case 6102:
    case 6103:
    case 6104:
    case 6302:
    case 6303:
    case 6407:
    case 6500:
    case 6501:
    case 6502:
    case 6503:
    case 6504:
        return true;
    default:
        return false;
    }
}

void check_record(const recio::unit_record& unit)
{
    if (unit.last >= unit.buffer_size || unit.position < 0 || unit.position > unit.last + 1)
        std::abort();
}

void read_real(recio::io_state& io, float& value)
{
    recio::read_real4_item(io, value);
    if (std::isnan(value) || std::isinf(value))
        std::abort();
}

void one_statement(recio::io_state& io, int pattern, int index)
{
    float value = 0.0f;
    char text[15];
    bool second = index % 2 == 1;
    if (pattern == 2 && !second) {
        recio::begin_read(io, recio::console_unit, "(A15)");
        recio::read_text_item(io, text, sizeof text);
    } else {
        recio::begin_read(io, recio::console_unit);
        if (pattern == 3 && !second)
            recio::read_text_item(io, text, sizeof text);
        else
            read_real(io, value);
        if (pattern == 1) {
            read_real(io, value);
            read_real(io, value);
        }
    }
    recio::end_read(io);
}

void run_statements(recio::io_state& io, int pattern)
{
    // Input runs out long before this many statements; the bound only guards the loop.
    for (int index = 0; index < 10000; ++index) {
        try {
            one_statement(io, pattern, index);
        } catch (const runtime::run_time_error& error) {
            recio::abandon_statements(io);
            if (!expected_error(error.number) || error.kind != runtime::statement_kind::read)
                std::abort();
            return;
        }
        check_record(recio::console_input_unit(io.units));
    }
    std::abort(); // a read that never ends input
}

// The bytes as one value text: the short way of reading a real, when it takes the
// text, gives the float and the success the general parse gives.
void check_short_real(std::string_view text)
{
    float short_value = 0.0f;
    if (!recio::short_real_from_text(text, short_value, 0, 0))
        return;
    float parsed_value = 0.0f;
    if (recio::parsed_real_from_text(text, parsed_value, 0, 0) != 0 ||
        std::bit_cast<std::uint32_t>(short_value) != std::bit_cast<std::uint32_t>(parsed_value))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    int choice = data[0];
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    check_short_real(bytes);
    support::memory_console console(bytes, (choice & 1) != 0);
    run_statements(console.io, (choice >> 1) & 3);
    return 0;
}
