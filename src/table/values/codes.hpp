// The tracking codes by their names: the dialogue's "ns", "ew" and "fix", and the
// trackers "track" and "dual".
#pragma once

#include "solar/geometry.hpp"

#include <string_view>

namespace table {

// "ns", "ew", "fix", "track" or "dual"; empty for unknown.
std::string_view code_name(solar::tracking code);

// The code of one of the dialogue's names, exactly as code_name gives it; unknown for any
// other text (an input file's rows name these three).
solar::tracking code_named(std::string_view name);

} // namespace table
