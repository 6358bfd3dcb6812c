#include "recio/units/records.hpp"

#include "platform/signals.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace recio {

namespace {

constexpr char cr_lf[] = "\r\n";

bool access_denied(int error)
{
    return error == EACCES || error == EPERM || error == EBADF || error == EROFS;
}

bool device_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// The words of a failed write. A quota or the file-size limit is no full device: F6422
// (no room) is the nearest number, and the system's words say which room ran out.
std::string write_failure_text(int number, int error)
{
    if (access_denied(error) || error == ENOSPC)
        return std::string(runtime::message_text(number));
    std::string message = "write failed: ";
    message += std::strerror(error);
    return message;
}

// A failed write or cut of a file unit is always reported, never dropped. A report
// whose file could not be cut back to its last whole record says so on a line of its own.
[[noreturn]] void file_failure(const transfer& on, int error, bool torn = false)
{
    int number = access_denied(error) ? 6421 : 6422;
    std::string message = write_failure_text(number, error);
    if (torn)
        message += "\r\n- the file may end in a torn record";
    if (on.unit)
        on.unit->error_number = number;
    runtime::raise_error_text(number, on.kind, on.unit ? on.unit->name : std::string(), message);
}

// After a failed write: a regular file is cut back to its last whole record, as the
// write may have left part of one. False when that fails. A FIFO takes each write of
// up to 4096 bytes whole or not at all, and a device is written as it is.
bool cut_back(unit_record& unit)
{
    return !unit.cut_on_first_write || unit.output->cut(unit.whole_end) == 0;
}

// A full buffer in the middle of a record: a file unit's goes to its file, a console
// unit's to the console as a piece of the record; a block has no more room.
void write_out_full_buffer(transfer& on)
{
    unit_record& unit = *on.unit;
    if (unit.in_block)
        file_failure(on, ENOSPC);
    if (unit.kind == unit_kind::file)
        write_file_buffer(on);
    else
        write_console_piece(on, unit.buffer, unit.position);
    on.record_start -= unit.buffer_size;
}

// Puts `blanks` blanks, then `count` bytes, as much of them at a time as the buffer
// has room for.
void put_run(transfer& on, int blanks, const char* bytes, int count)
{
    unit_record& unit = *on.unit;
    while (blanks > 0 || count > 0) {
        if (unit.position >= unit.buffer_size)
            write_out_full_buffer(on);
        int room = unit.buffer_size - unit.position;
        char* at = unit.buffer + unit.position;
        int take = 0;
        if (blanks > 0) {
            take = std::min(blanks, room);
            std::memset(at, ' ', static_cast<std::size_t>(take));
            blanks -= take;
        } else {
            take = std::min(count, room);
            std::memcpy(at, bytes, static_cast<std::size_t>(take));
            bytes += take;
            count -= take;
        }
        unit.position += take;
        on.record_column += take;
    }
    on.record_extent = std::max(on.record_extent, on.record_column);
}

// The bytes written in front of a console record for its carriage-control character.
const char* control_sequence(char control, bool line_end_pending, int& length)
{
    switch (control) {
    case '0':
        length = line_end_pending ? 4 : 2;
        return "\r\n\r\n";
    case '1':
        length = 6;
        return "\r\n\f\r \r";
    case '+':
        length = 1;
        return "\r";
    default:
        length = line_end_pending ? 2 : 0;
        return cr_lf;
    }
}

// A console sink that refused a write is owed no further line end: termination would
// only fail on it a second time.
void forget_line_ends(const transfer& on, const sink& out)
{
    auto forget = [&out](unit_record* unit) {
        if (unit && unit->kind == unit_kind::console && unit->output == &out)
            unit->state.line_end_pending = false;
    };
    forget(on.unit);
    if (!on.units)
        return;
    forget(on.units->console_in.get());
    forget(on.units->console_out.get());
    for (auto& slot : on.units->slots)
        forget(slot.get());
}

// The console's owed line end, written now and no longer owed.
void end_console_line(transfer& on)
{
    unit_record& console = console_output_unit(*on.units);
    if (!console.state.line_end_pending)
        return;
    write_console_bytes(on, *console.output, cr_lf, 2);
    console.state.line_end_pending = false;
}

void reset_record_state(transfer& on)
{
    on.pending_blanks = 0;
    on.record_extent = 0;
    on.record_column = 0;
    on.positioned = false;
    on.record_start = on.unit->position;
}

} // namespace

namespace {

// The name a report of the transfer's statement shows.
std::string_view reported_name(const transfer& on)
{
    if (on.kind == runtime::statement_kind::open)
        return on.open_name ? on.open_name : "";
    return on.unit ? std::string_view(on.unit->name) : std::string_view();
}

} // namespace

void transfer_error(const transfer& on, int number, std::string_view detail)
{
    if (on.unit)
        on.unit->error_number = number;
    runtime::raise_error(number, on.kind, reported_name(on), detail);
}

// No room and no permission are reported; a reader gone (EPIPE), a hung-up terminal
// (EIO) and any other failure cost only the console's own output.
void console_write_failed(const transfer& on, const sink& out, int error)
{
    int number = access_denied(error) ? 6421 : device_full(error) ? 6422 : 0;
    if (number == 0)
        return;
    forget_line_ends(on, out);
    if (on.unit)
        on.unit->error_number = number;
    runtime::raise_error_text(number, on.kind, reported_name(on),
                              write_failure_text(number, error));
}

void write_console_piece(transfer& on, const char* characters, int count)
{
    unit_record& unit = *on.unit;
    if (!unit.state.control_done && count > 0) {
        int length = 0;
        const char* sequence = control_sequence(characters[0], unit.state.line_end_pending, length);
        write_console_bytes(on, *unit.output, sequence, length);
        write_console_bytes(on, *unit.output, characters + 1, count - 1);
        unit.state.control_done = true;
    } else {
        write_console_bytes(on, *unit.output, characters, count);
    }
    unit.position = 0;
}

void write_file_buffer(transfer& on)
{
    unit_record& unit = *on.unit;
    int count = unit.position;
    int whole = unit.complete_end;
    // What could not be written is dropped, so a later close does not fail again.
    unit.position = 0;
    unit.complete_end = 0;
    if (count <= 0)
        return;
    if (unit.after_console_text && on.units)
        end_console_line(on);
    int error = unit.output->write(unit.buffer, static_cast<std::size_t>(count));
    if (error != 0)
        file_failure(on, error, !cut_back(unit));
    if (whole > 0)
        unit.whole_end = unit.file_offset + whole;
    unit.file_offset += count;
}

void cut_at_first_write(transfer& on)
{
    unit_record& unit = *on.unit;
    if (unit.state.writing_at_end)
        return;
    unit.state.writing_at_end = true;
    if (!unit.cut_on_first_write)
        return;
    int error = unit.output->cut(unit.file_offset);
    // A file connected read-only refuses the cut with EINVAL: access denied.
    if (error == EINVAL && unit.action == platform::open_action::read_only)
        error = EACCES;
    if (error != 0)
        file_failure(on, error);
}

void begin_output(transfer& on)
{
    unit_record& unit = *on.unit;
    if (unit.kind == unit_kind::console)
        unit.position = 0;
    on.record_start = unit.position;
}

void put_chars(transfer& on, int count, const char* characters)
{
    // Most pieces of a record are short and have room: two short copies, and nothing
    // that needs a call. The rest goes piece by piece, writing out full blocks; the
    // bytes are the same either way.
    int blanks = on.pending_blanks;
    char* at = blanks <= 16 && count <= 16 ? reserve(on, blanks + count) : nullptr;
    if (at) {
        fill_blanks(at, blanks);
        copy_short(at + blanks, characters, count);
        on.pending_blanks = 0;
        commit(on, blanks + count);
        return;
    }
    on.pending_blanks = 0;
    put_run(on, blanks, characters, count);
}

int clamp_columns(std::int64_t columns)
{
    return static_cast<int>(std::clamp<std::int64_t>(columns, 0, INT_MAX / 2));
}

void move_to_column(transfer& on, std::int64_t target)
{
    unit_record& unit = *on.unit;
    target = std::max<std::int64_t>(target, std::max(0, -on.record_start));
    if (target >= on.record_extent) {
        unit.position = on.record_start + on.record_extent;
        on.record_column = on.record_extent;
        on.pending_blanks = clamp_columns(target - on.record_extent);
    } else {
        unit.position = on.record_start + static_cast<int>(target);
        on.record_column = static_cast<int>(target);
        on.pending_blanks = 0;
        on.positioned = true;
    }
}

void return_to_extent(transfer& on)
{
    on.unit->position = on.record_start + on.record_extent;
    on.record_column = on.record_extent;
}

std::string_view record_so_far(const transfer& on)
{
    const unit_record& unit = *on.unit;
    return {unit.buffer + on.record_start,
            static_cast<std::size_t>(unit.position - on.record_start)};
}

void drop_record(transfer& on)
{
    on.unit->position = on.record_start;
    on.record_column = 0;
    on.record_extent = 0;
}

void end_record(transfer& on)
{
    unit_record& unit = *on.unit;
    if (unit.kind == unit_kind::file) {
        if (on.positioned)
            unit.position = on.record_start + on.record_extent;
        on.pending_blanks = 0;
        if (char* at = reserve(on, 2)) {
            std::memcpy(at, cr_lf, 2);
            unit.position += 2; // the record's columns end before its line end
        } else {
            put_run(on, 0, cr_lf, 2); // the buffer is full: it is written out first
        }
        // Each record reaches the file when it ends, in one write with its CR LF; in a
        // block it stays where it is, and the next one follows it.
        if (!unit.in_block) {
            unit.complete_end = unit.position;
            write_file_buffer(on);
        }
    } else {
        if (unit.position == 0 && !unit.state.control_done) {
            on.pending_blanks = 0;
            put_run(on, 1, nullptr, 0);
        }
        if (on.positioned)
            unit.position = std::max(unit.position, on.record_start + on.record_extent);
        write_console_piece(on, unit.buffer, unit.position);
        unit.state.line_end_pending = true;
        unit.state.control_done = false;
    }
    reset_record_state(on);
}

void write_console_line(transfer& on, const char* characters, int count)
{
    unit_record& unit = *on.unit;
    if (unit.state.line_end_pending)
        write_console_bytes(on, *unit.output, cr_lf, 2);
    write_console_bytes(on, *unit.output, characters, count);
    unit.state.line_end_pending = true;
}

void attach_block(unit_record& unit, std::span<char> block)
{
    unit.buffer = block.data();
    unit.buffer_size = static_cast<int>(std::min<std::size_t>(block.size(), INT_MAX));
    unit.position = 0;
    unit.in_block = true;
}

std::size_t block_used(const unit_record& unit) { return static_cast<std::size_t>(unit.position); }

void write_console_line_end(unit_state& units)
{
    unit_record& unit = console_output_unit(units);
    transfer on = start_transfer(runtime::statement_kind::close, &unit, &units);
    if (unit.state.line_end_pending)
        write_console_bytes(on, *unit.output, cr_lf, 2);
}

void close_unit(unit_state& units, int number)
{
    unit_record* unit = find_unit(units, number);
    if (!unit)
        return;
    platform::interrupt_block hold;
    transfer on = start_transfer(runtime::statement_kind::close, unit, &units);
    if (unit->kind == unit_kind::file) {
        if (unit->state.writing_at_end)
            write_file_buffer(on);
    } else if (unit->state.line_end_pending) {
        write_console_bytes(on, *unit->output, cr_lf, 2);
        unit->state.line_end_pending = false;
    }
    if (unit->owned_output)
        (void)unit->owned_output->close();
    disconnect_unit(units, number);
}

void close_all_units(unit_state& units)
{
    for (auto& slot : units.slots)
        if (slot)
            close_unit(units, slot->number);
}

} // namespace recio
