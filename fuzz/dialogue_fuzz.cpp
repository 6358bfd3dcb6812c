// Random bytes as standard input to the whole program: the dialogue run by
// run_program exactly as main runs it. Every run must end with status 0 and nothing
// on standard error, or with status 1 and one well-formed run-time error report (two
// when closing at termination fails too) whose number the program can meet. The
// results file and standard output are checked for what every run leaves behind:
// the header and one 93-character record per calculation shown on the console.
//
// Safety: the process may run as root, so no input may name a file. Standard input
// always starts with the line "fuzz.txt" (the results file name), the only argument
// is "fuzz-arg.txt" (taken for a blank name), and the runs happen inside a scratch
// directory of their own under /tmp, which must hold nothing but the results file.
//
// Every input starts from a fresh state, as a new run of the program does: its own
// io_state and dialogue variables, so a finding needs no inputs before it.
#include "app/dialogue.hpp"
#include "recio/process.hpp"
#include "runtime/errors.hpp"
#include "runtime/program.hpp"
#include "support/terminal.hpp"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// From the sanitizers' run-time, when there is one (a replay may run without).
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

constexpr std::string_view results_name = "fuzz.txt";
constexpr std::string_view name_line = "fuzz.txt\n";
constexpr const char* blank_name_argument = "fuzz-arg.txt";
constexpr std::size_t record_size = 95; // 93 characters and CR LF
constexpr std::string_view heading_line =
    "         slope        Theta        day hours        Zenith ang          Rb ";
constexpr int frame_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

struct driver_state {
    std::string scratch; // the directory the runs happen in
    int diagnostics = 2; // the fuzzer's own standard error
    int input = -1;      // memfds for standard input, output and error
    int output = -1;
    int error = -1;
    std::vector<std::string> arguments; // the fuzzer's command line, paths made absolute
    std::vector<char*> argument_pointers;
};

driver_state state;

// ---- diagnostics ----

std::string escaped(std::string_view bytes)
{
    std::string text;
    for (unsigned char c : bytes) {
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\\')
            text += "\\\\";
        else if (c >= 0x20 && c < 0x7f)
            text += static_cast<char>(c);
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            text += hex;
        }
    }
    return text;
}

[[noreturn]] void violation(std::string_view what, std::string_view bytes = {})
{
    std::string text = "dialogue_fuzz: " + std::string(what);
    if (!bytes.empty())
        text += ": \"" + escaped(bytes.substr(0, 2000)) + "\"";
    text += "\n";
    (void)!::write(state.diagnostics, text.data(), text.size());
    std::abort();
}

// ---- set-up ----

std::string current_directory()
{
    char path[PATH_MAX];
    if (!::getcwd(path, sizeof path))
        violation("cannot read the current directory");
    return path;
}

std::string absolute(std::string_view path, const std::string& base)
{
    if (path.empty() || path.front() == '/')
        return std::string(path);
    return base + "/" + std::string(path);
}

// The runs change directory, so every path libFuzzer is given must be absolute.
// Its own output goes to a copy of standard error (-close_fd_mask=3), because the
// runs take standard output and error for themselves.
void rewrite_arguments(int& argc, char**& argv)
{
    const std::string base = current_directory();
    constexpr std::string_view path_flags[] = {
        "-artifact_prefix=", "-exact_artifact_path=", "-dict="};
    bool has_prefix = false;
    bool has_mask = false;
    for (int i = 0; i < argc; ++i) {
        std::string argument = argv[i];
        if (i > 0 && !argument.starts_with("-"))
            argument = absolute(argument, base);
        for (std::string_view flag : path_flags) {
            if (argument.starts_with(flag)) {
                argument = std::string(flag) + absolute(argument.substr(flag.size()), base);
                has_prefix = has_prefix || flag != "-dict=";
            }
        }
        has_mask = has_mask || argument.starts_with("-close_fd_mask=");
        state.arguments.push_back(argument);
    }
    if (!has_prefix)
        state.arguments.push_back("-artifact_prefix=" + base + "/");
    if (!has_mask)
        state.arguments.push_back("-close_fd_mask=3");
    for (std::string& argument : state.arguments)
        state.argument_pointers.push_back(argument.data());
    state.argument_pointers.push_back(nullptr);
    argc = static_cast<int>(state.arguments.size());
    argv = state.argument_pointers.data();
}

int make_memfd(const char* name)
{
    int fd = ::memfd_create(name, 0);
    if (fd < 0)
        violation("memfd_create failed");
    return fd;
}

void remove_results_file()
{
    if (::unlink(std::string(results_name).c_str()) != 0 && errno != ENOENT)
        violation("cannot remove the results file");
}

void remove_scratch()
{
    remove_results_file();
    (void)::chdir("/");
    (void)::rmdir(state.scratch.c_str());
}

// Made at the first input, not at start-up: with -jobs the parent process runs no
// input and must stay where its workers' logs go. In memory where the system has a
// place for it: every run creates and removes the results file, which costs a disk
// file system several times more.
void enter_scratch()
{
    struct stat info {};
    bool in_memory = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) &&
                     ::access("/dev/shm", W_OK | X_OK) == 0;
    std::string path = in_memory ? "/dev/shm/dialogue-fuzz-XXXXXX" : "/tmp/dialogue-fuzz-XXXXXX";
    if (!::mkdtemp(path.data()))
        violation("cannot create the scratch directory");
    state.scratch = path;
    if (::chdir(path.c_str()) != 0)
        violation("cannot enter the scratch directory");
    std::atexit(remove_scratch);
    state.input = make_memfd("dialogue-stdin");
    state.output = make_memfd("dialogue-stdout");
    state.error = make_memfd("dialogue-stderr");
}

// ---- one run ----

void fill(int fd, std::string_view first, const std::uint8_t* data, std::size_t size)
{
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        violation("cannot empty a memfd");
    if (!first.empty() && ::write(fd, first.data(), first.size()) != ssize_t(first.size()))
        violation("cannot write standard input");
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size))
        violation("cannot write standard input");
    ::lseek(fd, 0, SEEK_SET);
}

std::string contents(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        violation("cannot stat a captured file");
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    if (!bytes.empty() && ::pread(fd, bytes.data(), bytes.size(), 0) != info.st_size)
        violation("cannot read a captured file");
    return bytes;
}

bool same_file(int a, int b)
{
    struct stat first {};
    struct stat second {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

struct run_outcome {
    int status = -1;
    std::string output;
    std::string error;
};

// One run as main makes it, with a fresh io_state and fresh dialogue variables.
int run_program()
{
    runtime::exit_path exit;
    runtime::start_up(recio::on_interrupt);
    recio::standard_console console;
    recio::io_state io(console.setup(), {blank_name_argument});
    recio::attach_to_exit(io, exit);
    app::dialogue_state dialogue;
    return runtime::run_program(exit, [&] { return app::run_dialogue(io, dialogue); });
}

// Standard input, output and error are the memfds while the program runs; the
// signal dispositions the frame installs are put back for libFuzzer afterwards.
run_outcome run_once()
{
    std::array<struct sigaction, std::size(frame_signals)> actions{};
    for (std::size_t i = 0; i < actions.size(); ++i)
        ::sigaction(frame_signals[i], nullptr, &actions[i]);
    run_outcome outcome;
    bool kept = true;
    {
        support::descriptor_swap input(0, state.input);
        support::descriptor_swap output(1, state.output);
        support::descriptor_swap errors(2, state.error);
        outcome.status = run_program();
        kept = same_file(0, state.input) && same_file(1, state.output) && same_file(2, state.error);
    }
    for (std::size_t i = 0; i < actions.size(); ++i)
        ::sigaction(frame_signals[i], &actions[i], nullptr);
    if (!kept)
        violation("a standard handle was closed or replaced by the run");
    outcome.output = contents(state.output);
    outcome.error = contents(state.error);
    return outcome;
}

// ---- the reports on standard error ----

struct report {
    char letter = 0;
    int number = 0;
    std::string kind; // READ, WRITE, CLOSE, OPEN or MATH
    std::string unit;
    std::string message;
};

bool take(std::string_view& text, std::string_view piece)
{
    if (!text.starts_with(piece))
        return false;
    text.remove_prefix(piece.size());
    return true;
}

bool take_statement(std::string_view& text, report& r)
{
    if (take(text, ": MATH\r\n- ")) {
        r.kind = "MATH";
        return true;
    }
    if (!take(text, ": "))
        return false;
    std::size_t open = text.find('(');
    std::size_t close = text.find(")\r\n- ");
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return false;
    r.kind = std::string(text.substr(0, open));
    r.unit = std::string(text.substr(open + 1, close - open - 1));
    text.remove_prefix(close + 5);
    bool known = r.kind == "READ" || r.kind == "WRITE" || r.kind == "CLOSE" || r.kind == "OPEN";
    return known && r.unit.find_first_of("\r\n") == std::string::npos;
}

// One report off the front of `text`; nothing when the text does not start with one.
std::optional<report> take_report(std::string_view& text)
{
    report r;
    if (!take(text, "\r\nrun-time error ") || text.size() < 5)
        return std::nullopt;
    r.letter = text[0];
    if (r.letter != 'F' && r.letter != 'M')
        return std::nullopt;
    for (char digit : text.substr(1, 4)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        r.number = r.number * 10 + (digit - '0');
    }
    text.remove_prefix(5);
    if (!take_statement(text, r) || (r.letter == 'M') != (r.kind == "MATH"))
        return std::nullopt;
    std::size_t end = text.find_first_of("\r\n");
    if (end == 0 || end == std::string_view::npos || !text.substr(end).starts_with("\r\n"))
        return std::nullopt;
    r.message = std::string(text.substr(0, end));
    text.remove_prefix(end + 2);
    return r;
}

bool read_error(int number)
{
    constexpr int numbers[] = {6500, 6501, 6407, 6103, 6102, 6104, 6504,
                               6502, 6503, 6101, 6100, 6302, 6303};
    for (int n : numbers)
        if (n == number)
            return true;
    return false;
}

bool write_error(int number) { return number == 6421 || number == 6422; }

// The table's text for the number, possibly followed by what the system said.
bool message_of_number(const report& r)
{
    std::string_view text = runtime::message_text(r.number);
    std::string_view message = r.message;
    return !text.empty() && message.starts_with(text) &&
           (message.size() == text.size() ||
            (message.substr(text.size()).starts_with(": ") && message.size() > text.size() + 2));
}

bool math_message(const report& r)
{
    std::string_view message = r.message;
    std::size_t colon = message.find(": ");
    std::string_view function = message.substr(0, colon);
    std::string_view rest = colon == std::string_view::npos ? "" : message.substr(colon);
    bool trigonometric = function == "sin" || function == "cos" || function == "tan";
    switch (r.number) {
    case 6201:
        return rest == ": DOMAIN error" &&
               (trigonometric || function == "acos" || function == "sqrt" || function == "**");
    case 6205:
        return rest == ": TLOSS error" && trigonometric;
    case 6104:
        return message == "floating-point error: overflow";
    default:
        return false;
    }
}

// The errors a run can end with. OPEN errors cannot happen: the name is fixed and
// the directory holds nothing else.
bool expected_report(const report& r)
{
    if (r.kind == "MATH")
        return math_message(r);
    if (!message_of_number(r))
        return false;
    if (r.kind == "READ")
        return r.unit == "CON" && read_error(r.number);
    if (r.kind == "WRITE")
        return (r.unit == results_name || r.unit == "CON") && write_error(r.number);
    // Termination closes the console too; its line end is a CLOSE(CON).
    if (r.kind == "CLOSE")
        return (r.unit == results_name || r.unit == "CON") && write_error(r.number);
    return false;
}

// Termination closes unit 4 and writes the console's line end; only writing can fail.
bool expected_termination_report(const report& r)
{
    return (r.kind == "CLOSE" || r.kind == "WRITE") &&
           (r.unit == results_name || r.unit == "CON") && write_error(r.number) &&
           message_of_number(r);
}

// The first report of a run that ended with status 1; checks the rest of standard error.
report check_error_output(const run_outcome& outcome)
{
    std::string_view text = outcome.error;
    if (outcome.status == 0) {
        if (!text.empty())
            violation("status 0 with output on standard error", text);
        return {};
    }
    if (outcome.status != 1)
        violation("status neither 0 nor 1: " + std::to_string(outcome.status), text);
    std::optional<report> first = take_report(text);
    if (!first)
        violation("status 1 without a well-formed report", outcome.error);
    if (!expected_report(*first))
        violation("a report the program cannot meet", outcome.error);
    if (!text.empty()) {
        std::optional<report> second = take_report(text);
        if (!second || !text.empty() || !expected_termination_report(*second))
            violation("standard error holds more than the report", outcome.error);
    }
    return *first;
}

// ---- standard output and the results file ----

std::size_t count_of(std::string_view text, std::string_view piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos;
         at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// The banner comes first, every line end is CR LF, the last one is written at
// termination, and nothing typed is ever echoed.
void check_standard_output(std::string_view output)
{
    const std::string first_line = std::string(67, '+') + "\r\n";
    if (!output.starts_with(first_line) || !output.ends_with("\r\n"))
        violation("standard output does not start with the banner or end with CR LF",
                  output.substr(0, 200));
    for (unsigned char c : output) {
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c >= 0x7f)
            violation("standard output holds a byte no text of the program has",
                      std::string(1, static_cast<char>(c)));
    }
}

bool all_of(std::string_view text, std::string_view allowed)
{
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

// A data record: its blank columns, the accepted code, the numeric fields.
void check_data_record(std::string_view record)
{
    struct columns {
        std::size_t first, count;
    };
    constexpr columns blanks[] = {{0, 2},  {7, 4},  {16, 4}, {24, 4},  {32, 2},
                                  {39, 3}, {47, 3}, {55, 5}, {63, 14}, {82, 6}};
    constexpr columns reals[] = {{11, 5}, {20, 4}, {28, 4}, {34, 5},
                                 {42, 5}, {50, 5}, {77, 5}, {88, 5}};
    for (columns c : blanks)
        if (!all_of(record.substr(c.first, c.count), " "))
            violation("a results record has no blanks where it must", record);
    for (columns c : reals)
        if (!all_of(record.substr(c.first, c.count), " 0123456789.-*"))
            violation("a results record has a real field of other characters", record);
    if (!all_of(record.substr(60, 3), " 0123456789-*"))
        violation("a results record has an I3 field of other characters", record);
    std::string_view code = record.substr(2, 5);
    bool tracking = code == "ns   " || code == "ew   ";
    if (!tracking && code != "fix  ")
        violation("a results record has a code that was not accepted", record);
    if (tracking && (record.substr(34, 5) != "   .0" || record.substr(42, 5) != "   .0"))
        violation("a tracking record has a slope or azimuth other than 0", record);
}

std::string header_record()
{
    return " Tracking latitude day no.  hour  slope  Azimuth  Theta  day length(hours) "
           "Zenith angle   Rb \r\n";
}

// The file holds the header and one record per heading shown on the console, also
// after a run-time error; it is missing only when the name itself could not be read.
void check_results_file(const run_outcome& outcome, const report& first)
{
    int fd = ::open(std::string(results_name).c_str(), O_RDONLY);
    if (fd < 0) {
        if (outcome.status != 1 || first.kind != "READ" || first.number != 6501)
            violation("no results file after a run that read its name", outcome.error);
        return;
    }
    std::string file = contents(fd);
    ::close(fd);
    if (file.size() % record_size != 0 || !file.starts_with(header_record()))
        violation("the results file is not the header and whole records", file);
    std::size_t records = file.size() / record_size - 1;
    if (records != count_of(outcome.output, heading_line))
        violation("the results file and the console show different numbers of calculations", file);
    for (std::size_t i = 1; i <= records; ++i) {
        std::string_view record = std::string_view(file).substr(i * record_size, record_size);
        if (!record.ends_with("\r\n") ||
            record.substr(0, 93).find_first_of("\r\n") != std::string_view::npos)
            violation("a results record is not 93 characters and CR LF", record);
        check_data_record(record);
    }
}

// ---- the scratch directory ----

std::vector<std::string> scratch_entries()
{
    std::vector<std::string> names;
    DIR* directory = ::opendir(".");
    if (!directory)
        violation("cannot list the scratch directory");
    while (dirent* entry = ::readdir(directory)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(directory);
    return names;
}

void check_scratch(bool results_allowed)
{
    for (const std::string& name : scratch_entries())
        if (!results_allowed || name != results_name)
            violation("the scratch directory holds another file", name);
}

// The lowest descriptor number free now.
int lowest_free_descriptor()
{
    int fd = ::fcntl(0, F_DUPFD, 0);
    if (fd < 0)
        violation("cannot duplicate a descriptor");
    ::close(fd);
    return fd;
}

// No descriptor the run opened may stay open once it is over. A run opens at most
// the results file, at the lowest free number; left open, it would hold that number.
void check_no_open_descriptor(int lowest_free_before)
{
    if (lowest_free_descriptor() != lowest_free_before)
        violation("a descriptor opened by the run is still open");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Sanitizer reports must reach the real standard error, not the captured one.
    state.diagnostics = ::fcntl(2, F_DUPFD_CLOEXEC, 10);
    if (state.diagnostics < 0)
        state.diagnostics = 2;
    if (__sanitizer_set_report_fd)
        __sanitizer_set_report_fd(
            reinterpret_cast<void*>(static_cast<std::intptr_t>(state.diagnostics)));
    rewrite_arguments(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (state.scratch.empty())
        enter_scratch();
    int lowest_free = lowest_free_descriptor();
    fill(state.input, name_line, data, size);
    fill(state.output, {}, nullptr, 0);
    fill(state.error, {}, nullptr, 0);
    run_outcome outcome = run_once();
    report first = check_error_output(outcome);
    check_standard_output(outcome.output);
    check_scratch(true);
    check_no_open_descriptor(lowest_free);
    check_results_file(outcome, first);
    remove_results_file();
    return 0;
}
