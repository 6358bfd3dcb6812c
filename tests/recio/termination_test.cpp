// A program's frame in-process: start-up's io_state on a console in memory, the one
// catch of run-time errors, and termination on the exit path. The report goes to
// standard error, swapped for a memory file here.
#include "recio/process.hpp"
#include "recio/statement.hpp"
#include "runtime/errors.hpp"
#include "runtime/program.hpp"
#include "support/memory_console.hpp"
#include "support/terminal.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string contents(int fd)
{
    std::string bytes;
    char chunk[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<std::size_t>(got));
    return bytes;
}

// The console of a run: its output fails at write `fail_at` (from 1) with `error`;
// with `device` input and output are terminals, so one console unit serves both.
struct console_faults {
    int fail_at = 0;
    int error = 0;
    bool device = false;
};

// Runs `body` as a program runs its dialogue: io_state, termination on the exit path.
outcome run_program(const std::function<int(recio::io_state&)>& body, console_faults faults = {})
{
    int err = support::file_holding("");
    outcome result;
    {
        support::descriptor_swap errors(2, err);
        recio::memory_source input{std::string()};
        support::fault_sink output(faults.fail_at, faults.error);
        recio::memory_sink errors_sink;
        recio::io_state io({&input, &output, &errors_sink, faults.device, faults.device});
        runtime::exit_path exit;
        recio::attach_to_exit(io, exit);
        result.status = runtime::run_program(exit, [&] { return body(io); });
        result.out = output.bytes;
    }
    result.err = contents(err);
    ::close(err);
    return result;
}

void say(recio::io_state& io, const char* text)
{
    recio::begin_write(io, recio::console_unit);
    recio::write_text_item(io, text, static_cast<int>(std::char_traits<char>::length(text)));
    recio::end_write(io);
}

// Unit 4 on a device that is full, holding in its buffer a record that a "$" left
// open (a finished one would have been written, and failed, at its WRITE).
void connect_full_device(recio::io_state& io, support::fault_sink& full)
{
    auto unit = recio::make_file_record(4, &full, "full.txt", true);
    unit->cut_on_first_write = false;
    recio::connect_unit(io.units, std::move(unit));
    recio::begin_write(io, 4, "(A,$)");
    recio::write_text_item(io, "kept", 4);
    recio::end_write(io);
}

TEST(Termination, NormalEndWritesThePendingLineEndAtTermination)
{
    auto result = run_program([](recio::io_state& io) {
        say(io, "one");
        say(io, "two");
        return 0;
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "one\r\ntwo\r\n");
    EXPECT_EQ(result.err, "");
}

TEST(Termination, RunTimeErrorIsReportedThenTerminationRuns)
{
    auto result = run_program([](recio::io_state& io) -> int {
        say(io, "before");
        runtime::raise_error(6501, runtime::statement_kind::read, "CON");
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "before\r\n");
    EXPECT_EQ(result.err, "\r\nrun-time error F6501: READ(CON)\r\n- " +
                              std::string(runtime::message_text(6501)) + "\r\n");
}

TEST(Termination, ErrorDuringTerminationIsReportedOnceAndEndsWithStatus1)
{
    support::fault_sink full(1, ENOSPC);
    auto failed = run_program([&full](recio::io_state& io) -> int {
        connect_full_device(io, full);
        say(io, "x");
        runtime::raise_error(6103, runtime::statement_kind::read, "CON");
    });
    EXPECT_EQ(failed.status, 1);
    const std::string close_report = "\r\nrun-time error F6422: CLOSE(full.txt)\r\n- ";
    EXPECT_EQ(failed.err.find("F6103"), 17u) << failed.err;
    auto at = failed.err.find(close_report);
    ASSERT_NE(at, std::string::npos) << failed.err;
    EXPECT_EQ(failed.err.find(close_report, at + 1), std::string::npos) << "reported twice";
    // The console's pending line end is skipped once termination has failed.
    EXPECT_EQ(failed.out, "x");

    support::fault_sink full_again(1, ENOSPC);
    auto normal = run_program([&full_again](recio::io_state& io) {
        connect_full_device(io, full_again);
        return 0;
    });
    // A report after a normal end must not pass as success.
    EXPECT_EQ(normal.status, 1);
    EXPECT_NE(normal.err.find(close_report), std::string::npos) << normal.err;
}

struct console_failure_case {
    const char* name;
    std::function<int(recio::io_state&)> body;
    console_faults faults;
    std::string report; // the report's first line; empty: no report, status 0
};

TEST(Termination, ConsoleWriteFailuresAreReportedForTheStatementInProgress)
{
    const console_failure_case cases[] = {
        {"record on a full device",
         [](recio::io_state& io) {
             say(io, "x");
             return 0;
         },
         {1, ENOSPC},
         "F6422: WRITE(CON)"},
        {"record on a read-only handle",
         [](recio::io_state& io) {
             say(io, "x");
             return 0;
         },
         {1, EBADF},
         "F6421: WRITE(CON)"},
        {"records without a reader",
         [](recio::io_state& io) {
             say(io, "x");
             say(io, "y");
             return 0;
         },
         {1, EPIPE},
         ""},
        {"records to a hung-up terminal",
         [](recio::io_state& io) {
             say(io, "x");
             say(io, "y");
             return 0;
         },
         {1, EIO, true},
         ""},
        {"line end at the start of a read",
         [](recio::io_state& io) {
             say(io, "x");
             recio::begin_read(io, recio::console_unit);
             return 0;
         },
         {2, ENOSPC, true},
         "F6422: READ(CON)"},
        {"prompt for a blank file name",
         [](recio::io_state& io) {
             say(io, "x");
             recio::open_unit(io, 4, "   ", 3);
             return 0;
         },
         {2, ENOSPC},
         "F6422: OPEN()"},
        {"line end of a device unit at its close",
         [](recio::io_state& io) {
             recio::open_unit(io, 4, "CON", 3);
             recio::begin_write(io, 4);
             recio::end_write(io);
             recio::close_unit(io, 4);
             return 0;
         },
         {1, ENOSPC},
         "F6422: CLOSE(CON)"},
        {"line end at termination",
         [](recio::io_state& io) {
             say(io, "x");
             return 0;
         },
         {2, ENOSPC},
         "F6422: CLOSE(CON)"},
    };
    for (const auto& c : cases) {
        auto result = run_program(c.body, c.faults);
        if (c.report.empty()) {
            EXPECT_EQ(result.status, 0) << c.name;
            EXPECT_EQ(result.err, "") << c.name;
            continue;
        }
        EXPECT_EQ(result.status, 1) << c.name;
        const std::string first_line = "\r\nrun-time error " + c.report + "\r\n- ";
        EXPECT_EQ(result.err.substr(0, first_line.size()), first_line) << c.name;
        // One report: termination does not write to the failed console again.
        EXPECT_EQ(result.err.find("run-time error", 3), std::string::npos)
            << c.name << ": " << result.err;
    }
}

// A file-size limit is the process's: in a child, whose writes beyond it fail with
// EFBIG instead of a SIGXFSZ that would kill it.
TEST(Termination, FileSizeLimitIsAReportNotAKill)
{
    char name[] = "/tmp/termination_limitXXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::unlink(name);
    int err = support::file_holding("");
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err, 2);
        runtime::start_up();
        rlimit limit{3000, 3000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        recio::memory_source input{std::string()};
        recio::memory_sink console;
        recio::io_state io({&input, &console, &console, false, false});
        runtime::exit_path exit;
        recio::attach_to_exit(io, exit);
        recio::descriptor_sink file(fd);
        recio::connect_unit(io.units, recio::make_file_record(4, &file, "limited.txt", true));
        ::_exit(runtime::run_program(exit, [&io] {
            std::string record(92, 'r');
            for (int i = 0; i < 40; ++i) {
                recio::begin_write(io, 4);
                recio::write_text_item(io, record.data(), 92);
                recio::end_write(io);
            }
            return 0;
        }));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string report = "\r\nrun-time error F6422: WRITE(limited.txt)\r\n";
    std::string errors = contents(err);
    EXPECT_EQ(errors.substr(0, report.size()), report) << errors;
    // Each statement is two records (82 and 16 bytes: the text is split at 79 columns).
    // Thirty statements fit; the limit tears the 31st's first record, which is cut away.
    struct stat info {};
    ::fstat(fd, &info);
    EXPECT_EQ(info.st_size, 30 * 98);
    ::close(fd);
    ::close(err);
}

// Start-up asks once whether standard input and output are character devices: a
// terminal on both gives one shared console unit, anything else two.
TEST(StandardConsole, OneSharedUnitOnlyWhenBothAreDevices)
{
    support::pseudo_terminal terminal = support::open_pseudo_terminal();
    ASSERT_GE(terminal.master, 0);
    int file = support::file_holding("");
    struct console_case {
        int in, out;
        bool shared;
    };
    const console_case cases[] = {
        {terminal.slave, terminal.slave, true},
        {terminal.slave, file, false},
        {file, terminal.slave, false},
    };
    for (const auto& c : cases) {
        support::descriptor_swap in(0, c.in);
        support::descriptor_swap out(1, c.out);
        recio::standard_console console;
        recio::io_state io(console.setup());
        EXPECT_EQ(recio::console_shared(io.units), c.shared) << c.in << " " << c.out;
        EXPECT_EQ(recio::console_input_unit(io.units).input_is_device, c.in == terminal.slave);
    }
    for (int fd : {terminal.master, terminal.slave, file})
        ::close(fd);
}

} // namespace
