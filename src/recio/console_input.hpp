// Console input records: how READ statements get bytes from standard input.
#pragma once

#include "recio/unit.hpp"

namespace recio {

void begin_console_read(unit_record& unit);
// The next byte (0-255) of the current record, reading a record first when it is used up.
int fetch_character(unit_record& unit);
void put_back(unit_record& unit);
void finish_record(unit_record& unit);
// One character item through an A edit descriptor of width w into a text of n characters.
void a_input(unit_record& unit, int w, char* text, int n);

}  // namespace recio
