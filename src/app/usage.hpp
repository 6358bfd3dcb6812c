// The two command lines that ask for a text instead of a dialogue: `--help` and
// `--version`, each as the whole first argument. Any other first argument is the
// results-file name, as it always was (`./--help` names a file called --help).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// The usage or the version line the arguments ask for; empty for a dialogue.
std::string_view requested_text(const std::vector<std::string>& arguments);

// Writes `text` to standard output: 0, also when its reader has gone; 1 after a
// message on standard error when it cannot be written.
int print_text(std::string_view text);

} // namespace app
