// Start-up, the one catch of run-time errors, and termination, run in a child
// process whose standard output and error are captured.
#include "recio/connect.hpp"
#include "recio/records.hpp"
#include "recio/statement.hpp"
#include "recio/unit.hpp"
#include "runtime/errors.hpp"
#include "runtime/frame/start.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs small programs under run_program in a forked child and judges them from outside, by exit
// status and by the bytes left on standard output and error. The bodies write console or file
// records, and some swap descriptor 1 for a failing device at a chosen moment, so that the failure
// falls in a particular statement. The parent waits for the child, rewinds the capture files and
// reads them back.
struct outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads from the current offset until read returns 0 or fails, so the caller has to rewind first.
std::string drain(int fd)
{
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<std::size_t>(got));
    return bytes;
}

// Runs `body` under run_program in a child whose standard output and error are
// captured in files (standard output is /dev/null at start-up with `console_device`,
// so that one console unit serves both directions).
outcome run_in_child(const std::function<int()>& body, bool console_device = false)
{
    char out_name[] = "/tmp/frame_outXXXXXX";
    char err_name[] = "/tmp/frame_errXXXXXX";
    int out = ::mkstemp(out_name);
    int err = ::mkstemp(err_name);
    ::unlink(out_name);
    ::unlink(err_name);
    // The body runs in a copy of the process: descriptors and limits it changes do not touch the
    // test process, and its results come back through the status and the two files.
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Standard input is /dev/null, so a read in the body meets the end of input instead of
        // waiting.
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        if (console_device)
            ::dup2(::open("/dev/null", O_WRONLY), 1);
        ::_exit(runtime::run_program({}, body));
    }
    outcome result;
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which none of the expected statuses equals.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::lseek(out, 0, SEEK_SET);
    ::lseek(err, 0, SEEK_SET);
    // The child wrote through the same open files and shares their offsets with the parent, which
    // is why both were set back to 0 before this.
    result.out = drain(out);
    result.err = drain(err);
    ::close(out);
    ::close(err);
    return result;
}

// Writes one console record. Its line end stays pending until the next record or termination
// supplies it.
void say(const char* text)
{
    recio::begin_write(recio::console_unit);
    recio::write_text_item(text, static_cast<int>(std::char_traits<char>::length(text)));
    recio::end_write();
}

// Leaves unit 4 with a record that the device will refuse. The tests that use it expect the
// failure at CLOSE, during termination, and not at this WRITE.
void connect_full_device()
{
    int fd = ::open("/dev/full", O_WRONLY);
    auto unit = recio::make_file_record(4, fd, "full.txt", true);
    // /dev/full is a device and cannot be cut to a length.
    unit->cut_on_first_write = false;
    recio::connect_unit(std::move(unit));
    recio::begin_write(4);
    recio::write_text_item("kept", 4);
    recio::end_write();
}

TEST(Frame, NormalEndWritesThePendingLineEndAtTermination)
{
    auto result = run_in_child([] {
        say("one");
        say("two");
        return 0;
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "one\r\ntwo\r\n");
    EXPECT_EQ(result.err, "");
}

TEST(Frame, RunTimeErrorIsReportedThenTerminationRuns)
{
    // The return type is spelled out because the body has no return statement and would otherwise
    // be deduced as void.
    auto result = run_in_child([]() -> int {
        say("before");
        runtime::raise_error(6501, runtime::statement_kind::read, "CON");
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "before\r\n");
    EXPECT_EQ(result.err, "\r\nrun-time error F6501: READ(CON)\r\n- " +
                              std::string(runtime::message_text(6501)) + "\r\n");
}

TEST(Report, BytesOfEachKind)
{
    runtime::run_time_error error;
    error.number = 6201;
    error.kind = runtime::statement_kind::math;
    error.message = "acos: DOMAIN error";
    EXPECT_EQ(runtime::report_text(error),
              "\r\nrun-time error M6201: MATH\r\n- acos: DOMAIN error\r\n");
    error = {6314, runtime::statement_kind::none, "", "unit number out of range"};
    EXPECT_EQ(runtime::report_text(error),
              "\r\nrun-time error F6314\r\n- unit number out of range\r\n");
    // The empty message leaves a bare line end where the "- " line would be.
    error = {6416, runtime::statement_kind::open, "results.txt", ""};
    EXPECT_EQ(runtime::report_text(error), "\r\nrun-time error F6416: OPEN(results.txt)\r\n\r\n");
}

TEST(Frame, ErrorDuringTerminationIsReportedOnceAndEndsWithStatus1)
{
    auto failed = run_in_child([]() -> int {
        connect_full_device();
        say("x");
        runtime::raise_error(6103, runtime::statement_kind::read, "CON");
    });
    EXPECT_EQ(failed.status, 1);
    const std::string close_report = "\r\nrun-time error F6422: CLOSE(full.txt)\r\n- ";
    // "\r\nrun-time error " is 2 + 15 = 17 characters, so the error raised by the body is the
    // first report, ahead of the one from the close.
    EXPECT_EQ(failed.err.find("F6103"), 17u) << failed.err;
    auto at = failed.err.find(close_report);
    ASSERT_NE(at, std::string::npos) << failed.err;
    // Searching from one past the first match finds only a second copy.
    EXPECT_EQ(failed.err.find(close_report, at + 1), std::string::npos) << "reported twice";
    // The console's pending line end is skipped once termination has failed.
    EXPECT_EQ(failed.out, "x");

    // A report after a normal end must not pass as success.
    auto normal = run_in_child([] {
        connect_full_device();
        return 0;
    });
    EXPECT_EQ(normal.status, 1);
    EXPECT_NE(normal.err.find(close_report), std::string::npos) << normal.err;
}

TEST(Frame, FileSizeLimitIsAReportNotAKill)
{
    char name[] = "/tmp/frame_limitXXXXXX";
    int fd = ::mkstemp(name);
    ::unlink(name);
    // The child inherits fd, so the parent can measure the file after the child has ended,
    // although its name is already gone.
    auto result = run_in_child([fd]() -> int {
        // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Status 1 and
        // a report show that the write came back with an error instead.
        rlimit limit{3000, 3000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto unit = recio::make_file_record(4, fd, "limited.txt", true);
        recio::connect_unit(std::move(unit));
        // 40 records of 92 characters plus CR LF and one more byte would be 3800 bytes, so the
        // limit is met before the loop ends.
        for (int i = 0; i < 40; ++i) {
            recio::begin_write(4);
            recio::write_text_item(std::string(92, 'r').data(), 92);
            recio::end_write();
        }
        return 0;
    });
    EXPECT_EQ(result.status, 1);
    const std::string report = "\r\nrun-time error F6422: WRITE(limited.txt)\r\n";
    EXPECT_EQ(result.err.substr(0, report.size()), report) << result.err;
    // Every byte up to the limit is there: 31 records of 95 bytes, then a torn one.
    struct stat info {};
    ::fstat(fd, &info);
    // 31 * 95 = 2945, which leaves 55 bytes of the 32nd record.
    EXPECT_EQ(info.st_size, 3000);
    ::close(fd);
}

// From here on standard output is `path`, opened with `flags`.
void redirect_output(const char* path, int flags)
{
    // dup2 replaces descriptor 1 in place, so console output goes to the new target without the
    // runtime being told.
    int fd = ::open(path, flags);
    ::dup2(fd, 1);
    ::close(fd);
}

void full_output() { redirect_output("/dev/full", O_WRONLY); }

struct console_failure_case {
    const char* name;
    std::function<int()> body;
    std::string report; // the report's first line; empty: no report, status 0
    bool console_device = false;
};

TEST(Frame, ConsoleWriteFailuresAreReportedForTheStatementInProgress)
{
    // Where a row calls say("x") before full_output(), the text itself gets out and only its
    // pending line end meets the full device. The report then names the statement that had to
    // write that line end.
    const console_failure_case cases[] = {
        {"record on a full device",
         [] {
             full_output();
             say("x");
             return 0;
         },
         "F6422: WRITE(CON)"},
        {"record on a read-only handle",
         [] {
             redirect_output("/dev/null", O_RDONLY);
             say("x");
             return 0;
         },
         "F6421: WRITE(CON)"},
        {"records without a reader",
         [] {
             // With the read end closed, writes to the pipe fail with EPIPE. The row expects a
             // quiet end with status 0, also after the second record.
             int ends[2];
             (void)!::pipe(ends);
             ::close(ends[0]);
             ::dup2(ends[1], 1);
             say("x");
             say("y");
             return 0;
         },
         ""},
        {"records to a hung-up terminal",
         [] {
             // Closing the master hangs up the slave, which is now standard output. As with the
             // pipe, lost output is not reported.
             int master = ::posix_openpt(O_RDWR | O_NOCTTY);
             ::grantpt(master);
             ::unlockpt(master);
             ::dup2(::open(::ptsname(master), O_RDWR | O_NOCTTY), 1);
             ::close(master);
             say("x");
             say("y");
             return 0;
         },
         ""},
        {"line end at the start of a read",
         [] {
             say("x");
             full_output();
             recio::begin_read(recio::console_unit);
             return 0;
         },
         "F6422: READ(CON)", true},
        {"prompt for a blank file name",
         [] {
             say("x");
             full_output();
             // A blank name makes the open prompt on the console. No name has been read when the
             // prompt fails, hence the empty OPEN().
             recio::open_unit(4, "   ", 3);
             return 0;
         },
         "F6422: OPEN()"},
        {"line end of a device unit at its close",
         [] {
             // Unit 4 is the console under a unit of its own; the empty record leaves a line end
             // that its close must write.
             recio::open_unit(4, "CON", 3);
             recio::begin_write(4);
             recio::end_write();
             full_output();
             recio::close_unit(4);
             return 0;
         },
         "F6422: CLOSE(CON)"},
        {"line end at termination",
         [] {
             say("x");
             full_output();
             return 0;
         },
         "F6422: CLOSE(CON)"},
    };
    for (const auto& c : cases) {
        auto result = run_in_child(c.body, c.console_device);
        if (c.report.empty()) {
            EXPECT_EQ(result.status, 0) << c.name;
            EXPECT_EQ(result.err, "") << c.name;
            continue;
        }
        EXPECT_EQ(result.status, 1) << c.name;
        const std::string first_line = "\r\nrun-time error " + c.report + "\r\n- ";
        // The first report has "run-time error" at offset 2, after CR LF, so a search from 3 can
        // only find another one.
        EXPECT_EQ(result.err.substr(0, first_line.size()), first_line) << c.name;
        // One report: termination does not write to the failed console again.
        EXPECT_EQ(result.err.find("run-time error", 3), std::string::npos)
            << c.name << ": " << result.err;
    }
}

} // namespace
