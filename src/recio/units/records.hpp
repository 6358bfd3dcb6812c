// Records: how characters collect in a unit's buffer and reach its sink. This layer
// (with console_input.hpp for the console's input records) is the one owner of a unit's
// buffer, its position, complete_end and its state flags: statements and editors ask
// for room (reserve), write their characters into it and make them part of the record
// (commit), or hand them to put_chars; positioning and the record's end are asked for
// too.
#pragma once

#include "recio/units/unit.hpp"
#include "runtime/errors.hpp"

#include <cstdint>
#include <cstring>
#include <span>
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
    return {kind, unit, units, nullptr, 0, 0, 0, unit ? unit->position : 0, false};
}

// Raises run-time error `number` for the transfer's statement and unit, recording it
// in the unit.
[[noreturn]] void transfer_error(const transfer& on, int number, std::string_view detail = {});

// ---- output records ----

// An output statement's start on its unit: a console record starts at the buffer's
// start (what a statement before it left unwritten there is dropped), a file record
// where the buffer stands.
void begin_output(transfer& on);

// Room for `count` bytes at the record's position, with no blanks owed, or null when
// the buffer has less room than that left: the caller then hands its bytes to
// put_chars, which writes out full blocks as it goes.
inline char* reserve(transfer& on, std::int64_t count)
{
    unit_record& unit = *on.unit;
    if (count > unit.buffer_size - unit.position)
        return nullptr;
    return unit.buffer + unit.position;
}

// The first `count` bytes of the room reserve gave are the record's next characters.
inline void commit(transfer& on, int count)
{
    on.unit->position += count;
    on.record_column += count;
    if (on.record_column > on.record_extent)
        on.record_extent = on.record_column;
}

// Up to 16 bytes with two overlapping fixed-size moves (or three single ones): most
// pieces of a record are that short, and a call of memcpy costs more than the copy.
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

// Any count of bytes, the pieces of up to 16 bytes, most of them, by copy_short.
inline void copy_bytes(char* to, const char* from, int count)
{
    if (count <= 16)
        copy_short(to, from, count);
    else
        std::memcpy(to, from, static_cast<std::size_t>(count));
}

// `count` blanks, the usual few by copy_short.
inline void fill_blanks(char* to, int count)
{
    static constexpr char sixteen_blanks[] = "                ";
    if (count <= 16)
        copy_short(to, sixteen_blanks, count);
    else
        std::memset(to, ' ', static_cast<std::size_t>(count));
}

// Writes the pending blanks, then the characters, into the record; a full buffer is
// written out at once and filling goes on. With a count of 0, `characters` may be null.
void put_chars(transfer& on, int count, const char* characters);

// Keeps column arithmetic of absurd formats ("2147483647X" twice) inside an int.
int clamp_columns(std::int64_t columns);

// Moves the record position to `target` (0-based). Right of what the record holds
// the move is owed as blanks; inside it, the characters that follow replace what is
// there. Columns already handed to the sink cannot be gone back to.
void move_to_column(transfer& on, std::int64_t target);

// Back at the record's end, after moves that went back into it.
void return_to_extent(transfer& on);

// The characters the record in progress has put so far, and dropping them: a statement
// that makes way for another inside it keeps them, and puts them again later.
std::string_view record_so_far(const transfer& on);
void drop_record(transfer& on);

// The unit's end-of-record action; the next record starts with no position owed. A
// file unit's record goes to its file at once; a console record goes to the console
// with its carriage control, and its line end waits for what comes next.
void end_record(transfer& on);

// The whole console record of one text behind a blank carriage control, the text
// written from where it lies: the bytes and the errors end_record gives for that
// record, made by list-directed output, on a console unit whose buffer is empty and
// with no record begun on the device (state.control_done false). The transfer is done
// with after it.
void write_console_line(transfer& on, const char* characters, int count);

// Writes a console record piece with its carriage control.
void write_console_piece(transfer& on, const char* characters, int count);

// Bytes straight to a console sink (a line end owed, a prompt) for the transfer's
// statement: no room is F6422, no permission (or a closed handle) F6421; any other
// failure (a reader gone, a hung-up terminal) costs only the console's own output
// (console_write_failed).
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

// A file unit's records made in `block` and left there, one after the other: what does
// not fit is F6422, as on a full device. block_used tells how many bytes they take.
void attach_block(unit_record& unit, std::span<char> block);
std::size_t block_used(const unit_record& unit);

// What the unit's buffer holds and has not handed to its sink.
inline std::string_view unwritten(const unit_record& unit)
{
    return {unit.buffer, static_cast<std::size_t>(unit.position)};
}

// Termination: the console output unit's pending line end; a failure is reported as
// a CLOSE of the console.
void write_console_line_end(unit_state& units);

// Closes a unit (writes what its buffer holds, closes its sink, frees it); a unit that
// is not connected is left alone.
void close_unit(unit_state& units, int number);

// Closes every connected unit, first slot to last.
void close_all_units(unit_state& units);

} // namespace recio
