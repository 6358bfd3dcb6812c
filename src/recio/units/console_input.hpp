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

// The bytes of the current record not yet taken, as far as they are in hand: when none
// are left the next record is read first. Never empty. Raises F6501 (end of file),
// F6500 (read failure) and, on a terminal, F6407 (line too long). CR and LF are
// ordinary bytes here; for the readers either one ends the record. A line of more than
// 132 bytes from a file or pipe comes in more than one window, each read when the one
// before is used up.
std::string_view record_in_hand(transfer& on);

// The reader used the first `count` bytes of record_in_hand.
void take_from_record(transfer& on, int count);

// Ends the current record. On a terminal the rest of the line is dropped (a line is
// read and dropped when none is in hand); from redirected input everything up to and
// including the next LF is dropped and what follows stays for the next statement.
void finish_record(transfer& on);

} // namespace recio
