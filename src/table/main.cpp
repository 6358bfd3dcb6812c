/*
 * Hands the arguments after the program's name to table::run and returns its result.
 */
#include "table/run.hpp"

#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return table::run(arguments);
}
