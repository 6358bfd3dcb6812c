// The tracking codes by their names: "ns", "ew" and "fix".
#pragma once

#include "solar/geometry.hpp"

#include <string_view>

namespace table {

// "ns", "ew" or "fix"; empty for unknown.
std::string_view code_name(solar::tracking code);

// The code of a name, exactly as code_name gives it; unknown for any other text.
solar::tracking code_named(std::string_view name);

} // namespace table
