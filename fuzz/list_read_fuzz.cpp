// Random bytes as standard input, read by READ statements until the first run-time
// error: no crash, no hang, and every failure one of the console-input or
// list-directed-input errors.
//
// The first byte chooses how: bit 0 makes the console a terminal (one typed line per
// read, a Ctrl-D ending a line), otherwise the bytes are a file; bits 1-2 choose the
// statements (one real each, three reals each, "(A15)" and a real by turns, a
// list-directed text and a real by turns). The console is in memory, fresh per input.
// The same bytes, taken as one value text of digits and points, check the reading of
// a real against std::from_chars; read again with every real through the scan, they
// check the short way for a value typed alone on its record.
#include "recio/editors.hpp"
#include "recio/statement.hpp"
#include "recio/text/convert.hpp"
#include "runtime/errors.hpp"
#include "support/memory_console.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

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

// What the statements read, to hold the short way for a value typed alone on its
// record to the scan: the reals' bits, the texts, and how it ended.
struct run_record {
    bool scanned = false; // every real through the scan
    std::string outcome;
};

void read_real(recio::io_state& io, float& value, run_record& run)
{
    if (run.scanned)
        recio::list_read_real4_scanned(recio::current_statement(io), value);
    else
        recio::read_real4_item(io, value);
    if (std::isnan(value) || std::isinf(value))
        std::abort();
    run.outcome += std::to_string(std::bit_cast<std::uint32_t>(value)) + " ";
}

void one_statement(recio::io_state& io, int pattern, int index, run_record& run)
{
    float value = 0.0f;
    char text[15] = {}; // a null value (",", "4*") leaves it as it is
    bool second = index % 2 == 1;
    if (pattern == 2 && !second) {
        recio::begin_read(io, recio::console_unit, "(A15)");
        recio::read_text_item(io, text, sizeof text);
        run.outcome.append(text, sizeof text);
    } else {
        recio::begin_read(io, recio::console_unit);
        if (pattern == 3 && !second) {
            recio::read_text_item(io, text, sizeof text);
            run.outcome.append(text, sizeof text);
        } else {
            read_real(io, value, run);
        }
        if (pattern == 1) {
            read_real(io, value, run);
            read_real(io, value, run);
        }
    }
    recio::end_read(io);
}

void run_statements(recio::io_state& io, int pattern, run_record& run)
{
    // Input runs out long before this many statements; the bound only guards the loop.
    for (int index = 0; index < 10000; ++index) {
        try {
            one_statement(io, pattern, index, run);
        } catch (const runtime::run_time_error& error) {
            recio::abandon_statements(io);
            if (!expected_error(error.number) || error.kind != runtime::statement_kind::read)
                std::abort();
            run.outcome += "F" + std::to_string(error.number) + " " + error.message;
            return;
        }
        check_record(recio::console_input_unit(io.units));
    }
    std::abort(); // a read that never ends input
}

std::string statements_outcome(const std::string& bytes, int choice, bool scanned)
{
    support::memory_console console(bytes, (choice & 1) != 0);
    run_record run{scanned, {}};
    run_statements(console.io, (choice >> 1) & 3, run);
    return run.outcome + " unread " + std::to_string(console.input.unread());
}

// The bytes as one value text, when they are digits with at most one point (the
// plain decimals that one exact operation converts, and longer ones): real_from_text
// gives the float std::from_chars gives for them.
void check_plain_real(std::string_view text)
{
    if (text.empty() || text.size() > 24 ||
        text.find_first_not_of("0123456789.") != std::string_view::npos)
        return;
    float value = 0.0f;
    int error = recio::real_from_text(text, value, 0, 0);
    double expected = 0;
    auto [end, parse_error] = std::from_chars(text.data(), text.data() + text.size(), expected);
    bool read = end == text.data() + text.size() && parse_error == std::errc();
    if (read != (error == 0))
        std::abort();
    if (read && std::bit_cast<std::uint32_t>(value) !=
                    std::bit_cast<std::uint32_t>(static_cast<float>(expected)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    int choice = data[0];
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    check_plain_real(bytes);
    if (statements_outcome(bytes, choice, false) != statements_outcome(bytes, choice, true))
        std::abort();
    return 0;
}
