// Records on file units and console pieces, driven through statements in-process on
// units that write to memory.
#include "platform/signals.hpp"
#include "recio/process.hpp"
#include "recio/statement.hpp"
#include "runtime/errors.hpp"
#include "runtime/exit.hpp"
#include "solar/results_layout.hpp"
#include "support/full_pipe.hpp"
#include "support/memory_console.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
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

// Unit 4 as a file unit whose file is memory, or a sink that fails on purpose.
class FileUnit : public ::testing::Test {
protected:
    void connect(bool writing_at_end, recio::sink* output = nullptr)
    {
        auto unit =
            recio::make_file_record(4, output ? output : &file_, "results.txt", writing_at_end);
        ASSERT_TRUE(recio::connect_unit(units(), std::move(unit)));
    }
    recio::unit_state& units() { return console_.io.units; }
    void write_text(const std::string& text)
    {
        recio::begin_write(console_.io, 4);
        recio::write_text_item(console_.io, text.data(), static_cast<int>(text.size()));
        recio::end_write(console_.io);
    }
    // The run-time error the statement raises, or nothing.
    template <typename Statement> std::optional<runtime::run_time_error> error_of(Statement s)
    {
        try {
            s();
        } catch (const runtime::run_time_error& error) {
            recio::abandon_statements(console_.io);
            return error;
        }
        return std::nullopt;
    }
    support::memory_console console_{""};
    recio::memory_sink file_;
};

TEST_F(FileUnit, RecordsCollectInBlocksOf1024Bytes)
{
    connect(true);
    std::string record(78, 'x'); // with its leading blank and CR LF: 81 bytes
    for (int i = 0; i < 13; ++i)
        write_text(record);
    EXPECT_EQ(file_.bytes.size(), 1024u);
    EXPECT_EQ(recio::find_unit(units(), 4)->position, 13 * 81 - 1024);
    recio::close_unit(console_.io, 4);
    std::string expected;
    for (int i = 0; i < 13; ++i)
        expected += " " + record + "\r\n";
    EXPECT_EQ(file_.bytes, expected);
    EXPECT_EQ(recio::find_unit(units(), 4), nullptr);
}

TEST_F(FileUnit, TwelveHeaderRecordsLeave116BytesBuffered)
{
    connect(true);
    for (int i = 0; i < 12; ++i) {
        recio::begin_write(console_.io, 4, solar::header_format);
        recio::end_write(console_.io);
    }
    EXPECT_EQ(file_.bytes.size(), 1024u);
    EXPECT_EQ(recio::find_unit(units(), 4)->position, 116);
    recio::close_unit(console_.io, 4);
    EXPECT_EQ(file_.bytes.size(), 12u * 95);
    EXPECT_EQ(file_.bytes.substr(0, 95),
              " Tracking latitude day no.  hour  slope  Azimuth  Theta  day length(hours) Zenith "
              "angle   Rb \r\n");
}

TEST_F(FileUnit, ExistingFileIsCutAtTheFirstWriteOnly)
{
    file_.bytes = std::string(5000, 'o');
    connect(false);
    EXPECT_EQ(file_.bytes.size(), 5000u);
    write_text("first");
    EXPECT_EQ(file_.bytes.size(), 0u);
    write_text("second");
    recio::close_unit(console_.io, 4);
    EXPECT_EQ(file_.bytes, " first\r\n second\r\n");
}

TEST_F(FileUnit, FailedWritesAreReportedByCause)
{
    // The buffer is written at the close; the close names the file.
    support::fault_sink full(1, ENOSPC);
    connect(true, &full);
    write_text("record");
    auto error = error_of([this] { recio::close_unit(console_.io, 4); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 6422);
    EXPECT_EQ(runtime::report_text(*error).substr(0, 46),
              "\r\nrun-time error F6422: CLOSE(results.txt)\r\n- ");
    // The failed data are dropped, so closing again does not fail a second time.
    EXPECT_NO_THROW(recio::close_unit(console_.io, 4));
}

TEST_F(FileUnit, WriteToReadOnlyDescriptorIsAccessDenied)
{
    support::fault_sink read_only(1, EBADF);
    connect(true, &read_only);
    // The record fills the buffer, so the block is written inside the statement.
    auto error = error_of([this] { write_text(std::string(2000, 'y')); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 6421);
    EXPECT_EQ(error->kind, runtime::statement_kind::write);
    EXPECT_EQ(error->unit_name, "results.txt");
}

TEST_F(FileUnit, OtherWriteFailuresNameWhatTheSystemSaid)
{
    support::fault_sink lost_reader(1, EPIPE);
    connect(true, &lost_reader);
    write_text("lost reader");
    auto error = error_of([this] { recio::close_unit(console_.io, 4); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 6422);
    EXPECT_NE(error->message.find("Broken pipe"), std::string::npos) << error->message;
}

TEST_F(FileUnit, NoCharactersMayComeWithoutAPointer)
{
    // An empty literal has no storage; its pending blanks are still written, through
    // the buffer that has room and through the piece loop.
    connect(true);
    recio::transfer on =
        recio::start_transfer(runtime::statement_kind::write, recio::find_unit(units(), 4));
    for (int blanks : {2, 2000}) {
        on.pending_blanks = blanks;
        recio::put_chars(on, 0, nullptr);
    }
    recio::end_record(on);
    recio::close_unit(console_.io, 4);
    EXPECT_EQ(file_.bytes, std::string(2002, ' ') + "\r\n");
}

TEST_F(FileUnit, UnitNumberOutOfRangeIsF6314)
{
    auto high = error_of([this] { recio::begin_write(console_.io, 32768); });
    ASSERT_TRUE(high);
    EXPECT_EQ(high->number, 6314);
    auto low = error_of([this] { recio::begin_write(console_.io, -32768); });
    ASSERT_TRUE(low);
    EXPECT_EQ(low->number, 6314);
}

// Interrupts end a process, so each runs in a child: unit 4 on a temporary file,
// the interrupt handler of the child's io_state installed.
class Interrupted : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/records_testXXXXXX";
        fd_ = ::mkstemp(name);
        ASSERT_GE(fd_, 0);
        ::unlink(name);
    }
    void TearDown() override { ::close(fd_); }
    // Runs `work` in a child; the signal that ended it, or 0. A child still alive after
    // five seconds is ended by SIGALRM.
    template <typename Work> int signal_of(Work work)
    {
        ::ftruncate(fd_, 0);
        ::lseek(fd_, 0, SEEK_SET);
        pid_t child = ::fork();
        if (child == 0) {
            ::alarm(5);
            rlimit no_core{};
            ::setrlimit(RLIMIT_CORE, &no_core);
            support::memory_console console("");
            runtime::exit_path exit;
            platform::install_interrupt_handler(recio::on_interrupt);
            recio::attach_to_exit(console.io, exit);
            recio::descriptor_sink file(fd_);
            recio::connect_unit(console.io.units,
                                recio::make_file_record(4, &file, "results.txt", true));
            work(console.io);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    static void write_text(recio::io_state& io, const char* text)
    {
        recio::begin_write(io, 4);
        recio::write_text_item(io, text, static_cast<int>(std::char_traits<char>::length(text)));
        recio::end_write(io);
    }
    int fd_ = -1;
};

TEST_F(Interrupted, InterruptKeepsFinishedRecordsOnly)
{
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        EXPECT_EQ(signal_of([sig](recio::io_state& io) {
                      write_text(io, "one");
                      write_text(io, "two");
                      ::raise(sig);
                  }),
                  sig);
        EXPECT_EQ(read_all(fd_), " one\r\n two\r\n");
    }
}

TEST_F(Interrupted, InterruptDoesNotWaitForAFileThatTakesNothing)
{
    // The finished records cannot be saved into the full pipe; they are lost and the
    // signal still ends the process at once.
    EXPECT_EQ(signal_of([](recio::io_state& io) {
                  recio::disconnect_unit(io.units, 4);
                  auto unit = recio::make_file_record(4, nullptr, "fifo", true);
                  unit->owned_output =
                      std::make_unique<recio::descriptor_sink>(support::full_pipe(), true);
                  unit->output = unit->owned_output.get();
                  recio::connect_unit(io.units, std::move(unit));
                  write_text(io, "lost");
                  ::raise(SIGHUP);
              }),
              SIGHUP);
}

TEST_F(Interrupted, InterruptDuringAStatementWaitsForItsEnd)
{
    // Held back while a statement fills the buffer: the record is finished first.
    // Not held back: only the finished records are written, never the part built.
    const std::pair<bool, std::string> cases[] = {{true, " one\r\n two\r\n"}, {false, " one\r\n"}};
    for (const auto& [held, expected] : cases) {
        EXPECT_EQ(signal_of([held = held](recio::io_state& io) {
                      write_text(io, "one");
                      recio::transfer on = recio::start_transfer(runtime::statement_kind::write,
                                                                 recio::find_unit(io.units, 4));
                      std::optional<platform::interrupt_block> hold;
                      if (held)
                          hold.emplace();
                      recio::put_chars(on, 4, " two");
                      ::raise(SIGTERM);
                      recio::end_record(on);
                      hold.reset();
                  }),
                  SIGTERM);
        EXPECT_EQ(read_all(fd_), expected) << "held " << held;
    }
}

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
        recio::memory_sink screen;
        auto unit = recio::make_console_record(&screen);
        unit->state.line_end_pending = c.line_end_pending;
        recio::transfer on = recio::start_transfer(runtime::statement_kind::write, unit.get());
        std::string piece = c.piece;
        recio::write_console_piece(on, piece.data(), static_cast<int>(piece.size()));
        EXPECT_TRUE(unit->state.control_done);
        // A later piece of the same record is written as it is.
        recio::write_console_piece(on, "0z", 2);
        EXPECT_EQ(screen.bytes, c.bytes + "0z") << c.piece << " " << c.line_end_pending;
    }
}

} // namespace
