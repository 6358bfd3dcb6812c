// Records on file units and console pieces, driven through statements in-process.
#include "platform/signals.hpp"
#include "recio/records.hpp"
#include "recio/statement.hpp"
#include "recio/unit.hpp"
#include "runtime/errors.hpp"
#include "runtime/frame/start.hpp"
#include "solar/results_layout.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string read_all(int fd)
{
    std::string bytes;
    char chunk[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return bytes;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

off_t size_of(int fd)
{
    struct stat info {};
    ::fstat(fd, &info);
    return info.st_size;
}

// A file unit on a fresh temporary file, connected as unit 4.
class FileUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        recio::setup_console_units();
        char name[] = "/tmp/records_testXXXXXX";
        fd_ = ::mkstemp(name);
        ASSERT_GE(fd_, 0);
        ::unlink(name);
    }
    void TearDown() override
    {
        recio::abandon_statements();
        if (auto unit = recio::disconnect_unit(4))
            unit->owns_handle = false;
        ::close(fd_);
    }
    void connect(bool writing_at_end, int fd = -1)
    {
        auto unit = recio::make_file_record(4, fd < 0 ? fd_ : fd, "results.txt", writing_at_end);
        unit->owns_handle = false;
        ASSERT_TRUE(recio::connect_unit(std::move(unit)));
    }
    static void write_text(const std::string& text)
    {
        recio::begin_write(4);
        recio::write_text_item(text.data(), static_cast<int>(text.size()));
        recio::end_write();
    }
    static int error_of(void (*statement)())
    {
        try {
            statement();
        } catch (const runtime::run_time_error& error) {
            return error.number;
        }
        return 0;
    }
    // Runs `work` in a child with the interrupt handler installed and unit 4 connected
    // to the emptied file; the signal that ended the child, or 0. A child still alive
    // after five seconds is ended by SIGALRM.
    template <typename Work> int signal_of(Work work)
    {
        ::ftruncate(fd_, 0);
        ::lseek(fd_, 0, SEEK_SET);
        pid_t child = ::fork();
        if (child == 0) {
            ::alarm(5);
            rlimit no_core{};
            ::setrlimit(RLIMIT_CORE, &no_core);
            runtime::install_interrupt_handler();
            connect(true);
            work();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    int fd_ = -1;
};

TEST_F(FileUnit, RecordsCollectInBlocksOf1024Bytes)
{
    connect(true);
    std::string record(78, 'x'); // with its leading blank and CR LF: 81 bytes
    for (int i = 0; i < 13; ++i)
        write_text(record);
    EXPECT_EQ(size_of(fd_), 1024);
    EXPECT_EQ(recio::find_unit(4)->position, 13 * 81 - 1024);
    recio::close_unit(4);
    std::string expected;
    for (int i = 0; i < 13; ++i)
        expected += " " + record + "\r\n";
    EXPECT_EQ(read_all(fd_), expected);
    EXPECT_EQ(recio::find_unit(4), nullptr);
}

TEST_F(FileUnit, TwelveHeaderRecordsLeave116BytesBuffered)
{
    connect(true);
    for (int i = 0; i < 12; ++i) {
        recio::begin_write(4, solar::header_format);
        recio::end_write();
    }
    EXPECT_EQ(size_of(fd_), 1024);
    EXPECT_EQ(recio::find_unit(4)->position, 116);
    recio::close_unit(4);
    EXPECT_EQ(size_of(fd_), 12 * 95);
    EXPECT_EQ(read_all(fd_).substr(0, 95),
              " Tracking latitude day no.  hour  slope  Azimuth  Theta  day length(hours) Zenith "
              "angle   Rb \r\n");
}

TEST_F(FileUnit, ExistingFileIsCutAtTheFirstWriteOnly)
{
    ASSERT_EQ(::write(fd_, std::string(5000, 'o').data(), 5000), 5000);
    ::lseek(fd_, 0, SEEK_SET);
    connect(false);
    EXPECT_EQ(size_of(fd_), 5000);
    write_text("first");
    EXPECT_EQ(size_of(fd_), 0);
    write_text("second");
    recio::close_unit(4);
    EXPECT_EQ(read_all(fd_), " first\r\n second\r\n");
}

TEST_F(FileUnit, FailedWritesAreReportedByCause)
{
    // The buffer is written at the close; the close names the file.
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    connect(true, full);
    write_text("record");
    try {
        recio::close_unit(4);
        ADD_FAILURE() << "no error";
    } catch (const runtime::run_time_error& error) {
        EXPECT_EQ(error.number, 6422);
        EXPECT_EQ(runtime::report_text(error).substr(0, 46),
                  "\r\nrun-time error F6422: CLOSE(results.txt)\r\n- ");
    }
    recio::abandon_statements();
    // The failed data are dropped, so closing again does not fail a second time.
    EXPECT_NO_THROW(recio::close_unit(4));
    ::close(full);
}

TEST_F(FileUnit, WriteToReadOnlyDescriptorIsAccessDenied)
{
    int read_only = ::open("/dev/null", O_RDONLY);
    connect(true, read_only);
    // The record fills the buffer, so the block is written inside the statement.
    try {
        write_text(std::string(2000, 'y'));
        ADD_FAILURE() << "no error";
    } catch (const runtime::run_time_error& error) {
        EXPECT_EQ(error.number, 6421);
        EXPECT_EQ(error.kind, runtime::statement_kind::write);
        EXPECT_EQ(error.unit_name, "results.txt");
    }
    ::close(read_only);
}

TEST_F(FileUnit, OtherWriteFailuresNameWhatTheSystemSaid)
{
    platform::ignore_broken_pipe();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    connect(true, ends[1]);
    write_text("lost reader");
    try {
        recio::close_unit(4);
        ADD_FAILURE() << "no error";
    } catch (const runtime::run_time_error& error) {
        EXPECT_EQ(error.number, 6422);
        EXPECT_NE(error.message.find("Broken pipe"), std::string::npos) << error.message;
    }
    ::close(ends[1]);
}

TEST_F(FileUnit, NoCharactersMayComeWithoutAPointer)
{
    // An empty literal has no storage; its pending blanks are still written, through
    // the buffer that has room and through the piece loop.
    connect(true);
    recio::statement_record& statement =
        recio::open_statement(runtime::statement_kind::write, 4, recio::find_unit(4));
    for (int blanks : {2, 2000}) {
        statement.pending_blanks = blanks;
        recio::put_chars(statement, 0, nullptr);
    }
    recio::end_record(statement);
    recio::close_statement();
    recio::close_unit(4);
    EXPECT_EQ(read_all(fd_), std::string(2002, ' ') + "\r\n");
}

TEST_F(FileUnit, UnitNumberOutOfRangeIsF6314)
{
    EXPECT_EQ(error_of([] { recio::begin_write(32768); }), 6314);
    recio::abandon_statements();
    EXPECT_EQ(error_of([] { recio::begin_write(-32768); }), 6314);
}

TEST_F(FileUnit, InterruptKeepsFinishedRecordsOnly)
{
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        EXPECT_EQ(signal_of([sig] {
                      write_text("one");
                      write_text("two");
                      ::raise(sig);
                  }),
                  sig);
        EXPECT_EQ(read_all(fd_), " one\r\n two\r\n");
    }
}

// A pipe whose buffer is full and whose reader never reads, like a FIFO nobody reads.
int full_pipe()
{
    int ends[2];
    if (::pipe(ends) != 0)
        return -1;
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    char chunk[4096] = {};
    while (::write(ends[1], chunk, sizeof chunk) > 0) {
    }
    ::fcntl(ends[1], F_SETFL, 0);
    return ends[1];
}

TEST_F(FileUnit, InterruptDoesNotWaitForAFileThatTakesNothing)
{
    // The finished records cannot be saved into the full pipe; they are lost and the
    // signal still ends the process at once.
    EXPECT_EQ(signal_of([] {
                  recio::disconnect_unit(4)->owns_handle = false;
                  recio::connect_unit(recio::make_file_record(4, full_pipe(), "fifo", true));
                  write_text("lost");
                  ::raise(SIGHUP);
              }),
              SIGHUP);
}

TEST_F(FileUnit, InterruptDuringAStatementWaitsForItsEnd)
{
    // Held back while a statement fills the buffer: the record is finished first.
    // Not held back: only the finished records are written, never the part built.
    const std::pair<bool, std::string> cases[] = {{true, " one\r\n two\r\n"}, {false, " one\r\n"}};
    for (const auto& [held, expected] : cases) {
        EXPECT_EQ(signal_of([held = held] {
                      write_text("one");
                      recio::statement_record& statement = recio::open_statement(
                          runtime::statement_kind::write, 4, recio::find_unit(4));
                      std::optional<platform::interrupt_block> hold;
                      if (held)
                          hold.emplace();
                      recio::put_chars(statement, 4, " two");
                      ::raise(SIGTERM);
                      recio::end_record(statement);
                      hold.reset();
                  }),
                  SIGTERM);
        EXPECT_EQ(read_all(fd_), expected) << "held " << held;
    }
}

} // namespace

namespace {

// What a console unit writes for one record piece, by its carriage-control character.
TEST(ConsolePiece, CarriageControlSequences)
{
    struct control_case {
        const char* piece;
        bool line_end_pending;
        std::string bytes;
    };
    const control_case cases[] = {
        {" ab", false, "ab"},           {" ab", true, "\r\nab"},
        {"xab", true, "\r\nab"},        {"0ab", false, "\r\nab"},
        {"0ab", true, "\r\n\r\nab"},    {"1ab", false, "\r\n\f\r \rab"},
        {"1ab", true, "\r\n\f\r \rab"}, {"+ab", true, "\rab"},
        {"+ab", false, "\rab"},         {" ", true, "\r\n"},
    };
    for (const auto& c : cases) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        auto unit = recio::make_console_record(ends[1]);
        unit->state.line_end_pending = c.line_end_pending;
        std::string piece = c.piece;
        recio::write_console_piece(*unit, piece.data(), static_cast<int>(piece.size()));
        EXPECT_TRUE(unit->state.control_done);
        // A later piece of the same record is written as it is.
        recio::write_console_piece(*unit, "0z", 2);
        ::close(ends[1]);
        EXPECT_EQ(read_all(ends[0]), c.bytes + "0z") << c.piece << " " << c.line_end_pending;
        ::close(ends[0]);
    }
}

} // namespace
