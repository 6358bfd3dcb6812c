// The fields of a comma-separated line and the numbers in them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace weather {

// Splits `line` at its commas into `fields` (emptied first). A field opening with a
// double quote runs to the closing quote, commas and all, and is given without its
// quotes ("" inside stays as written). False when a quote is not closed.
bool split_fields(std::string_view line, std::vector<std::string_view>& fields);

// A quoted field's text with each "" made one ".
std::string unquoted(std::string_view field);

// The field without spaces around it.
std::string_view trimmed(std::string_view field);

// The field, spaces around it aside, as a finite decimal number; nothing when it is
// empty or not wholly a number.
std::optional<double> decimal(std::string_view field);

// The field, spaces around it aside, as a whole number of at most nine digits with an
// optional minus.
std::optional<int> whole_number(std::string_view field);

} // namespace weather
