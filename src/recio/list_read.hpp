// List-directed input: the scanner that splits input records into values, and the
// conversion of a value text to a single-precision real.
#pragma once

#include "recio/statement.hpp"

#include <cstdint>
#include <string_view>

namespace recio {

// Start of a list-directed READ: last separator comma, no repeat, record not finished.
void list_read_begin(statement_record& statement);

// One real item: scans the next value and stores it; a null value leaves `value` as
// it was.
void list_read_real4(statement_record& statement, float& value);

// One text item of `length` characters: the value's characters, blank-filled or cut;
// a null value leaves the text as it was.
void list_read_text(statement_record& statement, char* text, int length);

// End of the statement: the last record is finished unless a value already did it.
void list_read_end(statement_record& statement);

// The repeat count written in front of an asterisk: a 32-bit integer, or the radix
// form b#digits (F6100, F6101, F6302, F6303). An empty text gives 0.
std::int32_t list_read_repeat_count(std::string_view text);

// A value text as a single-precision real (F6103, F6102, F6104). Formatted input
// passes the digits of an implied decimal point and its scale factor; list-directed
// input has neither.
float real_from_text(std::string_view text, int implied_digits = 0, int scale_factor = 0);

} // namespace recio
