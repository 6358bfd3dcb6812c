// Console input records: how READ statements get bytes from standard input.
#pragma once

#include "recio/unit.hpp"

namespace recio {

// Start of a READ statement on the console unit: the line end the last console
// record still owes is written, so the prompt stands on its own line. Reads nothing.
void begin_console_read(unit_record& unit);

// The next byte (0-255) of the current record, reading a record first when it is used
// up. CR and LF are ordinary bytes here. Raises F6501 (end of file), F6500 (read
// failure) and, on a terminal, F6407 (line too long).
int fetch_character(unit_record& unit);

// The byte just fetched is fetched again.
void put_back(unit_record& unit);

// Ends the current record. On a terminal the rest of the line is dropped (a line is
// read and dropped when none is in hand); from redirected input everything up to and
// including the next LF is dropped and what follows stays for the next statement.
void finish_record(unit_record& unit);

// One character item through an A edit descriptor of width w into a text of n
// characters, blank-filled; a record end stops the transfer and stays in the record.
void a_input(unit_record& unit, int w, char* text, int n);

} // namespace recio
