// Connecting unit 4 to the results file.
#pragma once

namespace recio {

// Connects `unit` to the file named by the first `length` characters of `file_text`.
void open_unit(int unit, const char* file_text, int length);

}  // namespace recio
