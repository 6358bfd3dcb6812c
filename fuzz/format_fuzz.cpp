// Random format texts and item lists through compile_format, the format cursor and
// formatted output editing. Every failure must be one of the numbered run-time errors
// a formatted WRITE can raise; anything else, or a crash, is a finding.
//
// A format laid out as a line is also written both ways, by its line and by the cursor
// walk, on a file unit with a small buffer: the bytes, the error and where the record
// stands must agree.
//
// Input layout: byte 0 gives the number of items (0-16); each item is a type byte
// (0 text, 1 real, 2 integer) followed by 4 value bytes, or for a text a length byte
// (0-31) and its characters; the rest of the input is the format text.
#include "recio/editors.hpp"
#include "recio/statement.hpp"
#include "recio/text/format.hpp"
#include "runtime/errors.hpp"
#include "support/memory_console.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int fuzz_unit = 7;
constexpr int max_items = 16;
// Work allowed for one statement, in characters and entries walked.
constexpr double work_limit = 4.0e6;

bool expected_error(int number)
{
    return (number >= 6205 && number <= 6208) || number == 6971 || number == 6972 ||
           (number >= 6980 && number <= 6984) || (number >= 6986 && number <= 6991);
}

struct reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool take(void* out, std::size_t count)
    {
        if (size - pos < count)
            return false;
        if (count > 0)
            std::memcpy(out, data + pos, count);
        pos += count;
        return true;
    }
};

struct fuzz_item {
    std::uint8_t type = 0; // 0 text, 1 real, 2 integer
    std::uint32_t bits = 0;
    char text[32] = {};
    int length = 0;
};

// Reads up to max_items items from the front of the input.
int read_items(reader& in, fuzz_item (&items)[max_items])
{
    std::uint8_t count = 0;
    if (!in.take(&count, 1))
        return 0;
    int wanted = count % (max_items + 1);
    int taken = 0;
    for (; taken < wanted; ++taken) {
        fuzz_item& item = items[taken];
        if (!in.take(&item.type, 1))
            break;
        item.type %= 3;
        if (item.type == 0) {
            std::uint8_t length = 0;
            if (!in.take(&length, 1) || !in.take(item.text, length % 32u))
                break;
            item.length = length % 32;
        } else if (!in.take(&item.bits, sizeof item.bits)) {
            break;
        }
    }
    return taken;
}

void add_item(recio::io_state& io, const fuzz_item& item)
{
    if (item.type == 0)
        recio::write_text_item(io, item.text, item.length);
    else if (item.type == 1)
        recio::write_real4_item(io, std::bit_cast<float>(item.bits));
    else
        recio::write_int4_item(io, static_cast<std::int32_t>(item.bits));
}

// Takes every byte and keeps none, as the null device does.
class discarding_sink final : public recio::sink {
public:
    int write(const char*, std::size_t) override { return 0; }
    int cut(long long) override { return 0; }
    int close() override { return 0; }
};

// An upper bound of the work one pass over the compiled format can do: a group
// multiplies what it holds by its repeat count. Formats that would legitimately
// write gigabytes ("(2000000000X,'a')") or walk a group two billion times are
// valid but no use to a fuzzer.
double pass_work(const recio::compiled_format& format)
{
    double stack[recio::max_groups + 2] = {};
    double repeats[recio::max_groups + 2] = {};
    int depth = 0;
    for (const auto& entry : format.entries) {
        double cost = 1;
        switch (entry.kind) {
        case recio::entry_kind::group_start:
            repeats[++depth] = std::max(entry.repeat, 1);
            stack[depth] = 0;
            continue;
        case recio::entry_kind::group_end:
            cost = (stack[depth] + 1) * repeats[depth] + 1;
            --depth;
            break;
        case recio::entry_kind::literal:
            cost += std::max(entry.repeat, 0);
            break;
        case recio::entry_kind::record_end:
            cost += 2.0 * std::max(entry.repeat, 1);
            break;
        case recio::entry_kind::scale_factor:
        case recio::entry_kind::end:
        case recio::entry_kind::error:
            break;
        default:
            cost += entry.w + 600.0;
            break; // a field, or a move of w columns
        }
        stack[depth] += cost;
    }
    for (; depth > 0; --depth) // groups left open by an error entry
        stack[depth - 1] += (stack[depth] + 1) * repeats[depth];
    return stack[0];
}

recio::item_value item_value_of(const fuzz_item& item)
{
    if (item.type == 0)
        return recio::item_value(
            std::string_view(item.text, static_cast<std::size_t>(item.length)));
    if (item.type == 1)
        return recio::item_value(std::bit_cast<float>(item.bits));
    return recio::item_value(static_cast<std::int32_t>(item.bits));
}

struct written {
    std::string bytes; // handed to the sink, then what the buffer still holds
    int error = 0;
    int pending_blanks = 0;
    int record_column = 0;
    int record_extent = 0;

    bool operator==(const written&) const = default;
};

written write_by(const recio::compiled_format& format, const std::vector<recio::item_value>& items)
{
    recio::memory_sink out;
    std::unique_ptr<recio::unit_record> unit = recio::make_file_record(fuzz_unit, &out, "f", true);
    unit->buffer_size = 29; // written out in the middle of records
    recio::format_cursor cursor;
    recio::reset_cursor(cursor);
    recio::transfer on = recio::start_transfer(runtime::statement_kind::write, unit.get());
    written result;
    try {
        recio::format_write(on, format, cursor, items);
    } catch (const runtime::run_time_error& error) {
        result.error = error.number;
    }
    result.bytes =
        out.bytes + std::string(unit->buffer.get(), static_cast<std::size_t>(unit->position));
    result.pending_blanks = on.pending_blanks;
    result.record_column = on.record_column;
    result.record_extent = on.record_extent;
    return result;
}

// The line and the walk, for the first n items for every n.
void compare_line_with_walk(const recio::compiled_format& planned, const fuzz_item* items,
                            int count)
{
    static recio::compiled_format walked;
    walked = planned;
    walked.plan = {};
    std::vector<recio::item_value> values;
    for (int n = 0; n <= count; ++n) {
        if (!(write_by(planned, values) == write_by(walked, values)))
            std::abort();
        if (n < count)
            values.push_back(item_value_of(items[n]));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static recio::compiled_format probe;

    reader in{data, size};
    fuzz_item items[max_items];
    int count = read_items(in, items);
    std::string_view text(reinterpret_cast<const char*>(data) + in.pos, size - in.pos);
    recio::compile_format(text, probe);
    if (pass_work(probe) * (count + 1) > work_limit)
        return 0;
    if (probe.plan.lined)
        compare_line_with_walk(probe, items, count);
    support::memory_console console("");
    recio::io_state& io = console.io;
    discarding_sink nowhere;
    recio::connect_unit(io.units, recio::make_file_record(fuzz_unit, &nowhere, "NUL", true));
    try {
        recio::begin_write(io, fuzz_unit, text);
        for (int i = 0; i < count; ++i)
            add_item(io, items[i]);
        recio::end_write(io);
    } catch (const runtime::run_time_error& error) {
        recio::abandon_statements(io);
        if (!expected_error(error.number))
            std::abort();
    }
    return 0;
}
