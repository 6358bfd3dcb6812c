#include "recio/units/records.hpp"

#include "platform/signals.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace recio {

namespace {

constexpr char cr_lf[] = "\r\n";

bool access_denied(int error)
{
    return error == EACCES || error == EPERM || error == EBADF || error == EROFS;
}

bool device_full(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// A failed write or cut of a file unit is always reported, never dropped. A report
// whose file could not be cut back to its last whole record says so on a line of its own.
[[noreturn]] void file_failure(const transfer& on, int error, bool torn = false)
{
    int number = access_denied(error) ? 6421 : 6422;
    std::string message;
    if (access_denied(error) || device_full(error)) {
        message = runtime::message_text(number);
    } else {
        message = "write failed: ";
        message += std::strerror(error);
    }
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

void write_out_full_buffer(transfer& on)
{
    unit_record& unit = *on.unit;
    if (unit.kind == unit_kind::file)
        write_file_buffer(on);
    else
        write_console_piece(on, unit.buffer.get(), unit.position);
    on.record_start -= unit.buffer_size;
}

// Puts `count` bytes (or `count` copies of `fill` when `bytes` is null).
void put_run(transfer& on, const char* bytes, char fill, int count)
{
    unit_record& unit = *on.unit;
    while (count > 0) {
        if (unit.position >= unit.buffer_size)
            write_out_full_buffer(on);
        int take = std::min(count, unit.buffer_size - unit.position);
        char* at = unit.buffer.get() + unit.position;
        if (bytes) {
            std::memcpy(at, bytes, static_cast<std::size_t>(take));
            bytes += take;
        } else {
            std::memset(at, fill, static_cast<std::size_t>(take));
        }
        unit.position += take;
        unit.state.data_pending = true;
        on.record_column += take;
        count -= take;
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

void reset_record_state(transfer& on)
{
    on.pending_blanks = 0;
    on.record_extent = 0;
    on.record_column = 0;
    on.positioned = false;
    on.record_start = on.unit->position;
}

} // namespace

void transfer_error(const transfer& on, int number, std::string_view detail)
{
    if (on.unit)
        on.unit->error_number = number;
    std::string_view name;
    if (on.kind == runtime::statement_kind::open)
        name = on.open_name ? on.open_name : "";
    else if (on.unit)
        name = on.unit->name;
    runtime::raise_error(number, on.kind, name, detail);
}

// No room and no permission are reported; a reader gone (EPIPE), a hung-up terminal
// (EIO) and any other failure cost only the console's own output.
void console_write_failed(const transfer& on, const sink& out, int error)
{
    int number = access_denied(error) ? 6421 : device_full(error) ? 6422 : 0;
    if (number == 0)
        return;
    forget_line_ends(on, out);
    transfer_error(on, number);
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
    unit.state.data_pending = false;
}

void write_file_buffer(transfer& on)
{
    unit_record& unit = *on.unit;
    int count = unit.position;
    int whole = unit.complete_end;
    // What could not be written is dropped, so a later close does not fail again.
    unit.position = 0;
    unit.complete_end = 0;
    unit.state.data_pending = false;
    if (count <= 0)
        return;
    int error = unit.output->write(unit.buffer.get(), static_cast<std::size_t>(count));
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

void put_chars_general(transfer& on, int count, const char* characters)
{
    unit_record& unit = *on.unit;
    int blanks = on.pending_blanks;
    on.pending_blanks = 0;
    if (blanks + count > unit.buffer_size - unit.position) {
        put_run(on, nullptr, ' ', blanks);
        put_run(on, characters, 0, count);
        return;
    }
    char* at = unit.buffer.get() + unit.position;
    std::memset(at, ' ', static_cast<std::size_t>(blanks));
    if (count > 0)
        std::memcpy(at + blanks, characters, static_cast<std::size_t>(count));
    unit.position += blanks + count;
    unit.state.data_pending = true;
    on.record_column += blanks + count;
    on.record_extent = std::max(on.record_extent, on.record_column);
}

void end_record(transfer& on)
{
    unit_record& unit = *on.unit;
    if (unit.kind == unit_kind::file) {
        if (on.positioned)
            unit.position = on.record_start + on.record_extent;
        on.pending_blanks = 0;
        put_run(on, cr_lf, 0, 2);
        unit.complete_end = unit.position;
        // Each record reaches the file when it ends, in one write with its CR LF.
        write_file_buffer(on);
    } else {
        if (unit.position == 0 && !unit.state.control_done) {
            on.pending_blanks = 0;
            put_run(on, nullptr, ' ', 1);
        }
        if (on.positioned)
            unit.position = std::max(unit.position, on.record_start + on.record_extent);
        write_console_piece(on, unit.buffer.get(), unit.position);
        unit.state.line_end_pending = true;
        unit.state.control_done = false;
    }
    reset_record_state(on);
}

void end_console_record(transfer& on)
{
    unit_record& unit = *on.unit;
    if (unit.position == 0 || unit.buffer[0] != ' ' || unit.state.control_done || on.positioned) {
        end_record(on);
        return;
    }
    sink& out = *unit.output;
    if (unit.state.line_end_pending)
        write_console_bytes(on, out, cr_lf, 2);
    write_console_bytes(on, out, unit.buffer.get() + 1, unit.position - 1);
    unit.position = 0;
    unit.state.data_pending = false;
    unit.state.line_end_pending = true;
    reset_record_state(on);
}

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
