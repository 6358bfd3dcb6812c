// Records: how characters collect in a unit's buffer and reach its sink.
#pragma once

#include "recio/units/unit.hpp"
#include "runtime/errors.hpp"

#include <cstring>
#include <string_view>

namespace recio {

// One statement's hold on a unit: the statement kind and name its failures report,
// and where the record being written stands. Statements, the connection and the
// close each make one.
struct transfer {
    runtime::statement_kind kind = runtime::statement_kind::none;
    unit_record* unit = nullptr;
    unit_state* units = nullptr; // the units around it, for a console sink that fails
    // The name a report shows: OPEN shows the name working buffer, the others the
    // unit's name.
    const char* open_name = nullptr;

    int pending_blanks = 0;
    int record_extent = 0;
    int record_column = 0; // current column of the record, 0-based
    int record_start = 0;  // buffer index of the record's column 0; below 0 once written out
    bool positioned = false;
};

// A transfer of `kind` on `unit`, its record starting where the unit's buffer stands.
inline void reset_transfer(transfer& on, runtime::statement_kind kind, unit_record* unit,
                           unit_state* units = nullptr)
{
    on.kind = kind;
    on.unit = unit;
    on.units = units;
    on.open_name = nullptr;
    on.pending_blanks = 0;
    on.record_extent = 0;
    on.record_column = 0;
    on.record_start = unit ? unit->position : 0;
    on.positioned = false;
}

inline transfer start_transfer(runtime::statement_kind kind, unit_record* unit,
                               unit_state* units = nullptr)
{
    transfer on;
    reset_transfer(on, kind, unit, units);
    return on;
}

// Raises run-time error `number` for the transfer's statement and unit, recording it
// in the unit.
[[noreturn]] void transfer_error(const transfer& on, int number, std::string_view detail = {});

// Writes the pending blanks, then the characters, into the unit's buffer; a full
// buffer is written out at once and filling goes on. With a count of 0, `characters`
// may be null. Short pieces with room to spare, most of every record, are placed
// inline with fixed-size moves; put_chars_general does the rest.
[[gnu::noinline]] void put_chars_general(transfer& on, int count, const char* characters);

// Up to 16 bytes with two overlapping fixed-size moves (or three single ones).
inline void copy_short(char* to, const char* from, int count)
{
    if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count > 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}

inline void put_chars(transfer& on, int count, const char* characters)
{
    static constexpr char sixteen_blanks[] = "                ";
    unit_record& unit = *on.unit;
    int blanks = on.pending_blanks;
    if (blanks > 16 || count > 16 || blanks + count > unit.buffer_size - unit.position) {
        put_chars_general(on, count, characters);
        return;
    }
    char* at = unit.buffer.get() + unit.position;
    copy_short(at, sixteen_blanks, blanks);
    copy_short(at + blanks, characters, count);
    unit.position += blanks + count;
    unit.state.data_pending = true;
    on.pending_blanks = 0;
    on.record_column += blanks + count;
    if (on.record_column > on.record_extent)
        on.record_extent = on.record_column;
}

// The unit's end-of-record action; the next record starts with no position owed. A
// file unit's record goes to its file at once.
void end_record(transfer& on);
// end_record of a console unit's record, the common one (blank control, all in the
// buffer, no position owed) without the carriage-control table.
void end_console_record(transfer& on);

// Writes a console record piece with its carriage control.
void write_console_piece(transfer& on, const char* characters, int count);

// Bytes straight to a console sink (a record piece, a line end owed, a prompt) for the
// transfer's statement: no room is F6422, no permission (or a closed handle) F6421;
// any other failure (a reader gone, a hung-up terminal) costs only the console's own
// output (console_write_failed).
void console_write_failed(const transfer& on, const sink& out, int error);

[[gnu::always_inline]] inline void write_console_bytes(transfer& on, sink& out, const char* bytes,
                                                       int count)
{
    if (count <= 0)
        return;
    if (int error = out.write(bytes, static_cast<std::size_t>(count)))
        console_write_failed(on, out, error);
}

// Hands the file unit's buffer to its sink. A failure cuts a regular file back to its
// last whole record, then raises F6421 or F6422.
void write_file_buffer(transfer& on);

// At the first WRITE on an existing file: cut it where this unit writes.
void cut_at_first_write(transfer& on);

// Termination: the console output unit's pending line end; a failure is reported as
// a CLOSE of the console.
void write_console_line_end(unit_state& units);

// Closes a unit (writes what its buffer holds, closes its sink, frees it); a unit that
// is not connected is left alone.
void close_unit(unit_state& units, int number);

// Closes every connected unit, first slot to last.
void close_all_units(unit_state& units);

} // namespace recio
