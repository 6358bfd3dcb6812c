// solar-table from its command line to its exit status.
#pragma once

#include <span>
#include <string_view>

namespace table {

// The arguments after the program's name. Returns 0, 1 (a file could not be read or
// written, or a calculation failed) or 2 (a usage error).
int run(std::span<const std::string_view> arguments);

} // namespace table
