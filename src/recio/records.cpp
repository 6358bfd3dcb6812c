#include "recio/records.hpp"

#include "platform/fd.hpp"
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

// A failed write or cut of a file unit is always reported, never dropped.
[[noreturn]] void file_failure(int error)
{
    if (access_denied(error))
        statement_error(6421);
    if (device_full(error))
        statement_error(6422);
    std::string message = "write failed: ";
    message += std::strerror(error);
    const statement_record& statement = current_statement();
    runtime::raise_error_text(6422, statement.kind,
                              statement.unit ? statement.unit->name : std::string(), message);
}

void write_out_full_buffer(statement_record& statement)
{
    unit_record& unit = *statement.unit;
    if (unit.kind == unit_kind::file)
        write_file_buffer(unit);
    else
        write_console_piece(unit, unit.buffer.get(), unit.position);
    statement.record_start -= unit.buffer_size;
}

// Puts `count` bytes (or `count` copies of `fill` when `bytes` is null).
void put_run(statement_record& statement, const char* bytes, char fill, int count)
{
    unit_record& unit = *statement.unit;
    while (count > 0) {
        if (unit.position >= unit.buffer_size)
            write_out_full_buffer(statement);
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
        statement.record_column += take;
        count -= take;
    }
    statement.record_extent = std::max(statement.record_extent, statement.record_column);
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

// A console handle that refused a write is owed no further line end: termination
// would only fail on it a second time.
void forget_line_ends(int handle)
{
    if (handle == platform::stdout_fd)
        console_output_unit().state.line_end_pending = false;
    for (int slot = 0; slot < unit_table_size; ++slot) {
        unit_record* unit = unit_in_slot(slot);
        if (unit && unit->kind == unit_kind::console && unit->handle == handle)
            unit->state.line_end_pending = false;
    }
}

void reset_record_state(statement_record& statement)
{
    statement.pending_blanks = 0;
    statement.record_extent = 0;
    statement.record_column = 0;
    statement.positioned = false;
    statement.record_start = statement.unit->position;
}

} // namespace

void write_console_bytes(int handle, const char* bytes, int count)
{
    if (count <= 0)
        return;
    int error = platform::write_all(handle, bytes, static_cast<std::size_t>(count));
    // A reader that has gone away (EPIPE), a hung-up terminal (EIO) and any other
    // failure cost only the console's own output: the run goes on.
    int number = access_denied(error) ? 6421 : device_full(error) ? 6422 : 0;
    if (number == 0)
        return;
    forget_line_ends(handle);
    statement_error(number);
}

void write_console_piece(unit_record& unit, const char* characters, int count)
{
    if (!unit.state.control_done && count > 0) {
        int length = 0;
        const char* sequence = control_sequence(characters[0], unit.state.line_end_pending, length);
        write_console_bytes(unit.handle, sequence, length);
        write_console_bytes(unit.handle, characters + 1, count - 1);
        unit.state.control_done = true;
    } else {
        write_console_bytes(unit.handle, characters, count);
    }
    unit.position = 0;
    unit.state.data_pending = false;
}

void write_file_buffer(unit_record& unit)
{
    int count = unit.position;
    // What could not be written is dropped, so a later close does not fail again.
    unit.position = 0;
    unit.complete_end = 0;
    unit.state.data_pending = false;
    if (count <= 0)
        return;
    int error =
        platform::write_all(unit.handle, unit.buffer.get(), static_cast<std::size_t>(count));
    if (error != 0)
        file_failure(error);
    unit.file_offset += count;
}

void cut_at_first_write(unit_record& unit)
{
    if (unit.state.writing_at_end)
        return;
    unit.state.writing_at_end = true;
    if (!unit.cut_on_first_write)
        return;
    int error = platform::cut_file(unit.handle, static_cast<off_t>(unit.file_offset));
    // A file connected read-only refuses the cut with EINVAL: access denied.
    if (error == EINVAL && unit.action == platform::open_action::read_only)
        error = EACCES;
    if (error != 0)
        file_failure(error);
}

void put_chars(statement_record& statement, int count, const char* characters)
{
    unit_record& unit = *statement.unit;
    int blanks = statement.pending_blanks;
    if (blanks + count <= unit.buffer_size - unit.position) {
        // Everything fits: the common case, without the piece-by-piece loop.
        // An empty text may come as a null pointer (an empty literal), which memcpy
        // must not see even with a count of 0.
        char* at = unit.buffer.get() + unit.position;
        std::memset(at, ' ', static_cast<std::size_t>(blanks));
        if (count > 0)
            std::memcpy(at + blanks, characters, static_cast<std::size_t>(count));
        unit.position += blanks + count;
        unit.state.data_pending = true;
        statement.pending_blanks = 0;
        statement.record_column += blanks + count;
        statement.record_extent = std::max(statement.record_extent, statement.record_column);
        return;
    }
    statement.pending_blanks = 0;
    put_run(statement, nullptr, ' ', blanks);
    put_run(statement, characters, 0, count);
}

void end_record(statement_record& statement)
{
    unit_record& unit = *statement.unit;
    if (unit.kind == unit_kind::file) {
        if (statement.positioned)
            unit.position = statement.record_start + statement.record_extent;
        statement.pending_blanks = 0;
        put_run(statement, cr_lf, 0, 2);
        unit.complete_end = unit.position;
    } else {
        if (unit.position == 0 && !unit.state.control_done) {
            statement.pending_blanks = 0;
            put_run(statement, nullptr, ' ', 1);
        }
        if (statement.positioned)
            unit.position =
                std::max(unit.position, statement.record_start + statement.record_extent);
        write_console_piece(unit, unit.buffer.get(), unit.position);
        unit.state.line_end_pending = true;
        unit.state.control_done = false;
    }
    reset_record_state(statement);
}

void write_console_line_end()
{
    unit_record& unit = console_output_unit();
    if (!unit.state.line_end_pending)
        return;
    // Termination closes the console too: a failure here is reported as its CLOSE.
    open_statement(runtime::statement_kind::close, console_unit, &unit);
    write_console_bytes(platform::stdout_fd, cr_lf, 2);
    close_statement();
}

void close_unit(int number)
{
    unit_record* unit = find_unit(number);
    if (!unit)
        return;
    platform::interrupt_block hold;
    open_statement(runtime::statement_kind::close, number, unit);
    if (unit->kind == unit_kind::file) {
        if (unit->state.writing_at_end)
            write_file_buffer(*unit);
    } else if (unit->state.line_end_pending) {
        write_console_bytes(unit->handle, cr_lf, 2);
        unit->state.line_end_pending = false;
    }
    if (unit->owns_handle)
        (void)platform::close_file(unit->handle);
    disconnect_unit(number);
    close_statement();
}

void close_all_units()
{
    for (int slot = 0; slot < unit_table_size; ++slot)
        if (unit_record* unit = unit_in_slot(slot))
            close_unit(unit->number);
}

} // namespace recio
