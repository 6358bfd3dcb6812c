// Connecting unit 4 to the results file.
#pragma once

namespace recio {

// Connects `unit` to the file named by the first `length` characters of `file_text`.
// Runs as an OPEN statement: every failure is a run-time error naming name_buffer.
void open_unit(int unit, const char* file_text, int length);

// The name rules, each working on name_buffer.

// Copies at most 259 characters of `text` into name_buffer (a zero byte ends the copy
// early) and removes leading and trailing spaces; tabs and inner spaces stay.
void take_name(const char* text, int length);

// What a name stands for when it is not an ordinary file.
enum class device_kind { none, standard_output, standard_error, null_device, port };

// "USER" becomes "CON"; a device name loses its extension in name_buffer.
device_kind resolve_device_name();

} // namespace recio
