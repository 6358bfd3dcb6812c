/*
 * Holds the command line in one process-wide list with an index of the next unused argument;
 * setting the list again starts over at its first entry.
 */
#include "runtime/arguments.hpp"

#include <utility>

namespace runtime {

namespace {

std::vector<std::string> kept;
std::size_t next_unused = 0;

} // namespace

void set_arguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    set_arguments(std::move(arguments));
}

void set_arguments(std::vector<std::string> arguments)
{
    kept = std::move(arguments);
    next_unused = 0;
}

std::optional<std::string> take_next_argument()
{
    if (next_unused >= kept.size())
        return std::nullopt;
    // Returns a copy, which stays valid after the list is replaced.
    return kept[next_unused++];
}

} // namespace runtime
