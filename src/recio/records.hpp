// Records: how characters collect in a unit's buffer and reach the system.
#pragma once

#include "recio/statement.hpp"

namespace recio {

// Writes the statement's pending blanks, then the characters, into the unit's
// buffer; a full buffer is written out at once and filling goes on. With a count
// of 0, `characters` may be null.
void put_chars(statement_record& statement, int count, const char* characters);

// The unit's end-of-record action.
void end_record(statement_record& statement);

// Writes a console record piece with its carriage control.
void write_console_piece(unit_record& unit, const char* characters, int count);

// Hands the file unit's buffer to the file (a short write raises F6421 or F6422).
void write_file_buffer(unit_record& unit);

// At the first WRITE on an existing file: cut it where this unit writes.
void cut_at_first_write(unit_record& unit);

// Termination: the console output unit's pending line end; a failure is reported as
// a CLOSE of the console.
void write_console_line_end();

// Writes bytes to a console handle for the statement in progress: no room is F6422,
// no permission (or a closed handle) F6421; any other failure is ignored.
void write_console_bytes(int handle, const char* bytes, int count);

// Closes a unit (writes what its buffer holds, closes its handle, frees it);
// a unit that is not connected is left alone.
void close_unit(int number);

// Closes every connected unit, first slot to last.
void close_all_units();

} // namespace recio
