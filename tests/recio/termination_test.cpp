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

// Runs `body` as a program runs its dialogue: io_state, termination on the exit path.
outcome run_program(const std::function<int(recio::io_state&)>& body)
{
    int err = support::file_holding("");
    outcome result;
    {
        support::descriptor_swap errors(2, err);
        support::memory_console console("");
        runtime::exit_path exit;
        recio::attach_to_exit(console.io, exit);
        result.status = runtime::run_program(exit, [&] { return body(console.io); });
        result.out = console.output.bytes;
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

// Unit 4 on a device that is full, holding one record in its buffer.
void connect_full_device(recio::io_state& io, support::fault_sink& full)
{
    auto unit = recio::make_file_record(4, &full, "full.txt", true);
    unit->cut_on_first_write = false;
    recio::connect_unit(io.units, std::move(unit));
    recio::begin_write(io, 4);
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

TEST(Termination, ErrorDuringTerminationIsReportedOnceAndKeepsTheStatus)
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
    EXPECT_EQ(normal.status, 0);
    EXPECT_NE(normal.err.find(close_report), std::string::npos) << normal.err;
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
