// The shortest text that reads back to the same float: the bytes std::to_chars
// writes for a float in its plain form (at most 15 characters).
#pragma once

namespace table {

// Writes the text at `out`, which has room for 24 characters; returns its end.
char* float_text(float value, char* out);

} // namespace table
