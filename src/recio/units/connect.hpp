// Connecting unit 4 to the results file.
#pragma once

#include "recio/units/unit.hpp"

namespace recio {

// Connects `unit` to the file named by the first `length` characters of `file_text`.
// Runs as an OPEN statement: every failure is a run-time error naming name_buffer.
void open_unit(unit_state& units, int unit, const char* file_text, int length);

// The name rules, each working on the name working buffer.

// Copies at most 259 characters of `text` into name_buffer (a zero byte ends the copy
// early) and removes leading and trailing spaces; tabs and inner spaces stay. True when
// a zero byte ended the copy.
bool take_name(char (&name_buffer)[name_buffer_size], const char* text, int length);

// What a name stands for when it is not an ordinary file.
enum class device_kind { none, standard_output, standard_error, null_device, port };

// "USER" becomes "CON"; a device name loses its extension in name_buffer.
device_kind resolve_device_name(char (&name_buffer)[name_buffer_size]);

} // namespace recio
