// Whole numbers as decimal digits, read and written, and the character class they are
// read by: one way each for every value of solar-table.
#pragma once

#include "runtime/characters.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace table {

using runtime::is_digit;

// The value of a text of 1 to 9 decimal digits and nothing else; nullopt otherwise.
std::optional<int> digits_value(std::string_view text);

// The `count` characters at text[at] as digits_value reads them, or -1 (also where the
// text is too short).
int digits_at(std::string_view text, std::size_t at, std::size_t count);

// `value` (0 to 10^count - 1) in exactly `count` digits, leading zeros in front, at
// `out`; returns the end.
char* put_fixed_digits(char* out, std::uint32_t value, int count);

// A whole number in the shortest digits, a minus sign in front of a negative one (as
// std::to_chars writes it), at `out` (room for 21 characters); returns the end.
char* whole_text(std::int64_t value, char* out);

} // namespace table
