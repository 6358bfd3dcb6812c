// The character classes texts are read by: ASCII, whatever the locale. Each takes a
// character as an int, an unsigned char value or -1 (the end of a text), as the
// classes of <cctype> do, and a char as it is.
#pragma once

namespace runtime {

// '0' to '9'.
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A lower-case letter as its capital; any other character as it is.
constexpr int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

} // namespace runtime
