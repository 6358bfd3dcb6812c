// recio-probe: runs one I/O statement given on the command line, inside the
// program's normal start-up and exit path.
//
//   recio-probe list ITEM...             one list-directed WRITE on the console
//   recio-probe write FORMAT ITEM...     one formatted WRITE on a file unit bound to stdout
//   recio-probe read-real [ITEM]         one list-directed READ of a real; prints its bits
//   recio-probe open NAME [LINE...]      connects unit 4, writes LINEs with "(A)", closes it
//
// Arguments after "--" are the program's own command-line arguments; --help tells the
// item syntax.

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

constexpr const char* synopsis = "usage: recio-probe list ITEM...\n"
                                 "       recio-probe write FORMAT ITEM...\n"
                                 "       recio-probe read-real [ITEM]\n"
                                 "       recio-probe open NAME [LINE...]\n"
                                 "       recio-probe --help\n";

constexpr const char* details =
    "\n"
    "Runs one I/O statement inside the program's start-up and exit path. Arguments\n"
    "after \"--\" become the program's own command-line arguments.\n"
    "\n"
    "  list ITEM...          one list-directed WRITE on the console\n"
    "  write FORMAT ITEM...  one formatted WRITE on a file unit bound to standard output\n"
    "  read-real [ITEM]      one list-directed READ of a real from standard input; prints\n"
    "                        its bits as 8 hex digits (ITEM, r: or x:, is the value the\n"
    "                        variable holds before, kept by a null value)\n"
    "  open NAME [LINE...]   connects unit 4 to NAME, writes each LINE with \"(A)\",\n"
    "                        closes unit 4\n"
    "\n"
    "Items:\n"
    "  i:N         4-byte integer, decimal (i:-5)\n"
    "  r:DECIMAL   single-precision real nearest to DECIMAL (r:28.5, r:1e-40, r:inf)\n"
    "  x:HHHHHHHH  single-precision real with these bits, 8 hex digits (x:FFC00000)\n"
    "  t:TEXT      text item of TEXT's length (t:fix)\n";

int usage()
{
    std::fputs(synopsis, stderr);
    std::fputs("Try 'recio-probe --help' for the commands and the item syntax.\n", stderr);
    return 2;
}

int help()
{
    std::fputs(synopsis, stdout);
    std::fputs(details, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    std::string_view command = argv[1];
    if (command == "--help" || command == "-h")
        return help();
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
