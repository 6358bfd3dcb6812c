// I/O statements: begin, one call per item, end, each on the program's io_state. A
// statement owns its compiled format, its item list and the copies of its text items
// until it ends.
#pragma once

#include "recio/io_state.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace recio {

// Output statements.
void begin_write(io_state& io, int unit);                               // list-directed
void begin_write(io_state& io, int unit, std::string_view format_text); // formatted
void write_text_item(io_state& io, const char* characters, int length);
void write_real4_item(io_state& io, float value);
void write_int4_item(io_state& io, std::int32_t value);
void end_write(io_state& io);

// A formatted WRITE of items given all at once: the records, system calls and errors of
// begin_write, an item call for each and end_write. The items are edited where they
// lie, without copies: nothing can change them before the statement ends.
void write_statement(io_state& io, int unit, std::string_view format_text,
                     std::span<const item_value> items);
// The same for a list-directed WRITE.
void write_statement(io_state& io, int unit, std::span<const item_value> items);

// Input statements: the transfer goes item by item, each value stored at once.
void begin_read(io_state& io, int unit);
void begin_read(io_state& io, int unit, std::string_view format_text);
void read_text_item(io_state& io, char* text, int length); // fixed-length text, blank-filled
void read_real4_item(io_state& io, float& value);
void end_read(io_state& io);

// Connects `unit` to the file named by the first `length` characters of `file_text`
// (an OPEN statement), and closes it (a CLOSE statement; a unit not connected is left
// alone).
void open_unit(io_state& io, int unit, const char* file_text, int length);
void close_unit(io_state& io, int unit);

// Drops every statement in progress (after an error has ended them).
void abandon_statements(io_state& io);

// The bytes one formatted WRITE of `items` by `format_text` puts into a file unit:
// every record followed by CR LF, the last one too unless a "$" or "\" ends the
// format. It raises the run-time errors such a WRITE raises (a format error, a type
// mismatch), as a WRITE statement whose unit has no name. It needs no io_state:
//
//     std::string line = recio::format_record("(A5,F6.2,I3)", {{"fix"}, {43.5f}, {10}});
//
// gives "fix   43.50 10\r\n". Text items are used where they are, not copied.
std::string format_record(std::string_view format_text, std::span<const item_value> items);
std::string format_record(std::string_view format_text, std::initializer_list<item_value> items);

// A format text compiled once for the many records a caller edits with it into a
// block of its own, each the bytes and the errors format_record gives for the same
// items (the records are made in the block, at its start). Bytes that do not fit raise
// F6422 (no room) when they are met, as a full device does:
//
//     recio::record_format data("(A5,F6.2,I3)");
//     char block[128];
//     std::size_t size = data.edit_into({{"fix"}, {43.5f}, {10}}, block);
class record_format {
public:
    explicit record_format(std::string_view format_text);
    record_format(const record_format&) = delete;
    record_format& operator=(const record_format&) = delete;

    // The count of bytes put into `block`.
    std::size_t edit_into(std::span<const item_value> items, std::span<char> block);
    std::size_t edit_into(std::initializer_list<item_value> items, std::span<char> block)
    {
        return edit_into(std::span<const item_value>(items.begin(), items.size()), block);
    }

private:
    compiled_format format_;
    format_cursor cursor_;
    unit_record unit_; // a file unit whose buffer is the caller's block, with no name
};

// ---- for the statements' own editors ----

// The innermost statement in progress.
inline statement_record& current_statement(io_state& io) { return *io.innermost; }

// A statement started inside the one in progress: F6700 when the stack is full, and
// the one in progress makes way for it (a direct list-directed output keeps what it
// placed). Cold: the programs never start a statement inside another, and taken into
// every open_statement it cost the dialogue 36 instructions a calculation (measured).
[[gnu::cold]] void make_way_inside(io_state& io);
// The unit a statement of `kind` names by number: F6314 out of range, F6419 not
// connected (both reported before the statement has its kind), F6419 for a READ, which
// only the console takes.
unit_record& numbered_unit(io_state& io, statement_record& statement, runtime::statement_kind kind,
                           int number);

// Opens the statement slot for a statement of `kind` (write or read) on unit
// `unit_number` (saving any statement in progress) and closes it. The slot's transfer
// is on the unit; its state is the caller's to make. Its items and text copies were
// cleared when its last statement was done with them.
inline statement_record& open_statement(io_state& io, runtime::statement_kind kind, int unit_number)
{
    if (io.depth > 0)
        make_way_inside(io);
    statement_record& statement = io.statements[io.depth++];
    io.innermost = &statement;
    transfer& on = statement.record;
    reset_transfer(on, runtime::statement_kind::none, nullptr, &io.units);
    if (unit_number != console_unit)
        on.unit = &numbered_unit(io, statement, kind, unit_number);
    else if (kind == runtime::statement_kind::read)
        on.unit = &console_input_unit(io.units);
    else
        on.unit = &console_output_unit(io.units);
    on.kind = kind;
    if (kind == runtime::statement_kind::write)
        begin_output(on);
    return statement;
}
void close_statement(io_state& io);

// Raises run-time error `number` for the statement and its unit.
[[noreturn]] void statement_error(const statement_record& statement, int number,
                                  std::string_view detail = {});

} // namespace recio
