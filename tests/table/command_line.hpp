// A command line given as one string, words split at blanks ('' stands for an empty
// argument), read as solar-table reads its arguments.
#pragma once

#include "table/cli/options.hpp"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace table_test {

inline table::request request_of(const std::string& line)
{
    std::vector<std::string> kept;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        kept.push_back(word == "''" ? "" : word);
    std::vector<std::string_view> arguments(kept.begin(), kept.end());
    return table::read_command_line(arguments);
}

} // namespace table_test
