// The command line, kept for the one rule that reads it: a blank file name takes
// the next argument not yet used that way.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace runtime {

void set_arguments(int argc, char** argv); // argv[0] is the program and is not kept
void set_arguments(std::vector<std::string> arguments);

// The next argument not yet taken, or nothing when all are used.
std::optional<std::string> take_next_argument();

} // namespace runtime
