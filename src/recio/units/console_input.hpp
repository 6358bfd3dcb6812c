// Console input records: how READ statements get bytes from the console's source.
// Each operation works on the transfer of the statement that reads (its unit is the
// console input unit), so that a failure names that statement.
#pragma once

#include "recio/units/records.hpp"

#include <string_view>

namespace recio {

// Start of a READ statement on the console unit: the line end the last console
// record still owes is written, so the prompt stands on its own line. Reads nothing.
void begin_console_read(transfer& on);

// The next byte (0-255) of the current record, reading a record first when it is used
// up. CR and LF are ordinary bytes here. Raises F6501 (end of file), F6500 (read
// failure) and, on a terminal, F6407 (line too long).
int fetch_character(transfer& on);

// The byte just fetched is fetched again.
void put_back(transfer& on);

// The bytes of the current record already read and not yet fetched (none when it is
// used up: fetch_character reads the next record then), and fetching `count` of them
// at once.
std::string_view bytes_in_hand(const transfer& on);
void skip_bytes(transfer& on, int count);

// Ends the current record. On a terminal the rest of the line is dropped (a line is
// read and dropped when none is in hand); from redirected input everything up to and
// including the next LF is dropped and what follows stays for the next statement.
void finish_record(transfer& on);
// The same without the short way for the LF next in hand, for the test that holds the
// two equal.
void finish_record_general(transfer& on);

// One character item through an A edit descriptor of width w into a text of n
// characters, blank-filled; a record end stops the transfer and stays in the record.
void a_input(transfer& on, int w, char* text, int n);
// The same without the short way for a field in hand, for the test that holds the two
// equal.
void a_input_general(transfer& on, int w, char* text, int n);

} // namespace recio
