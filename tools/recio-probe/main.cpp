// recio-probe: runs one I/O statement given on the command line, inside the
// program's normal start-up and exit path.
//
//   recio-probe list ITEM...             one list-directed WRITE on the console
//   recio-probe write FORMAT ITEM...     one formatted WRITE on a file unit bound to stdout
//   recio-probe read-real [ITEM]         one list-directed READ of a real; prints its bits
//   recio-probe open NAME [LINE...]      connects unit 4, writes LINEs with "(A)", closes it
//
// Arguments after "--" are the program's own command-line arguments.

#include "probe.hpp"
#include "recio/process.hpp"
#include "runtime/program.hpp"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Runs `command` on the program's I/O inside the normal start-up and exit path.
int run_with_io(std::vector<std::string> arguments,
                const std::function<int(recio::io_state&)>& command)
{
    runtime::exit_path exit;
    runtime::start_up(recio::on_interrupt);
    recio::standard_console console;
    recio::io_state io(console.setup(), std::move(arguments));
    recio::attach_to_exit(io, exit);
    return runtime::run_program(exit, [&] { return command(io); });
}

int usage()
{
    std::fputs("usage: recio-probe list ITEM... | write FORMAT ITEM... | read-real [ITEM] | "
               "open NAME [LINE...] [-- ARG...]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    std::string_view command = argv[1];
    std::vector<std::string_view> words;
    std::vector<std::string> program_arguments;
    bool after_separator = false;
    for (int i = 2; i < argc; ++i) {
        std::string_view word = argv[i];
        if (!after_separator && word == "--")
            after_separator = true;
        else if (after_separator)
            program_arguments.emplace_back(word);
        else
            words.push_back(word);
    }

    if (command == "list")
        return run_with_io(program_arguments, [&](auto& io) { return probe::run_list(io, words); });
    if (command == "read-real" && words.size() <= 1)
        return run_with_io(program_arguments,
                           [&](auto& io) { return probe::run_read_real(io, words); });
    if (words.empty())
        return usage();
    std::string_view first = words.front();
    std::vector<std::string_view> rest(words.begin() + 1, words.end());
    if (command == "write")
        return run_with_io(program_arguments,
                           [&](auto& io) { return probe::run_write(io, first, rest); });
    if (command == "open")
        return run_with_io(program_arguments,
                           [&](auto& io) { return probe::run_open(io, first, rest); });
    return usage();
}
