// Records on file units and console pieces, driven through statements in-process on
// units that write to memory.
#include "platform/signals.hpp"
#include "recio/process.hpp"
#include "recio/statement.hpp"
#include "runtime/errors.hpp"
#include "runtime/exit.hpp"
#include "solar/results_layout.hpp"
#include "support/memory_console.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// A memory sink that keeps each write apart.
class write_log final : public recio::memory_sink {
public:
    int write(const char* data, std::size_t count) override
    {
        writes.emplace_back(data, count);
        return recio::memory_sink::write(data, count);
    }
    std::vector<std::string> writes;
};

TEST_F(FileUnit, EachRecordReachesTheFileInAWriteOfItsOwnWhenItEnds)
{
    // What each statement has written by its end, one string per write: a record with
    // its CR LF, whatever way the statement's editor made it.
    const std::string header = " Tracking latitude day no.  hour  slope  Azimuth  Theta  day "
                               "length(hours) Zenith angle   Rb \r\n";
    const recio::item_value data[] = {"fix", 43.0f, 172.0f, 12.0f, 30.0f,
                                      0.0f,  10.4f, 15,     19.6f, 1.04f};
    const std::string data_record = recio::format_record(solar::data_format, data);
    ASSERT_EQ(data_record.substr(data_record.size() - 2), "\r\n");
    const std::string long_text(1100, 'l');
    struct statement_case {
        const char* what;
        std::function<void(recio::io_state&)> statement;
        std::vector<std::string> writes;
    };
    const statement_case cases[] = {
        {"the header, by its plan",
         [](recio::io_state& io) {
             recio::begin_write(io, 4, solar::header_format);
             recio::end_write(io);
         },
         {header}},
        {"a data record, its items given at once",
         [&data](recio::io_state& io) { recio::write_statement(io, 4, solar::data_format, data); },
         {data_record}},
        {"a data record, item by item",
         [&data](recio::io_state& io) {
             recio::begin_write(io, 4, solar::data_format);
             for (const recio::item_value& item : data) {
                 if (item.type == recio::item_type::text)
                     recio::write_text_item(io, item.text.data(), 3);
                 else if (item.type == recio::item_type::int4)
                     recio::write_int4_item(io, item.int4);
                 else
                     recio::write_real4_item(io, item.real4);
             }
             recio::end_write(io);
         },
         {data_record}},
        {"two records of one format",
         [](recio::io_state& io) {
             recio::begin_write(io, 4, "(A/A)");
             recio::write_text_item(io, "ab", 2);
             recio::write_text_item(io, "cd", 2);
             recio::end_write(io);
         },
         {"ab\r\n", "cd\r\n"}},
        {"a list-directed text over two records",
         [](recio::io_state& io) {
             std::string text(100, 't');
             recio::begin_write(io, 4);
             recio::write_text_item(io, text.data(), 100);
             recio::end_write(io);
         },
         {" " + std::string(79, 't') + "\r\n", " " + std::string(21, 't') + "\r\n"}},
        {"a record longer than the buffer, in blocks",
         [&long_text](recio::io_state& io) {
             recio::begin_write(io, 4, "(A)");
             recio::write_text_item(io, long_text.data(), 1100);
             recio::end_write(io);
         },
         {std::string(1024, 'l'), std::string(76, 'l') + "\r\n"}},
        {"a record a \"$\" keeps open, then its end",
         [](recio::io_state& io) {
             recio::begin_write(io, 4, "(A,$)");
             recio::write_text_item(io, "open ", 5);
             recio::end_write(io);
             recio::begin_write(io, 4, "(A)");
             recio::write_text_item(io, "ended", 5);
             recio::end_write(io);
         },
         {"open ended\r\n"}},
    };
    for (const statement_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_log file;
        recio::disconnect_unit(units(), 4);
        connect(true, &file);
        c.statement(console_.io);
        EXPECT_EQ(file.writes, c.writes);
        EXPECT_EQ(recio::find_unit(units(), 4)->position, 0);
        recio::close_unit(console_.io, 4);
        EXPECT_EQ(file.writes.size(), c.writes.size()) << "the close wrote more";
    }
}

TEST_F(FileUnit, ARecordLeftOpenByAFailedStatementReachesTheFileAtTheClose)
{
    // As before records went out at once: what the statement put before its error.
    connect(true);
    auto error = error_of([this] {
        recio::begin_write(console_.io, 4, "(A,I3)");
        recio::write_text_item(console_.io, "put", 3);
        recio::write_real4_item(console_.io, 1.0f);
        recio::end_write(console_.io);
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 6206);
    EXPECT_EQ(file_.bytes, "");
    recio::close_unit(console_.io, 4);
    EXPECT_EQ(file_.bytes, "put");
}

TEST_F(FileUnit, ExistingFileIsCutAtTheFirstWriteOnly)
{
    file_.bytes = std::string(5000, 'o');
    connect(false);
    EXPECT_EQ(file_.bytes.size(), 5000u);
    write_text("first");
    EXPECT_EQ(file_.bytes, " first\r\n");
    write_text("second");
    recio::close_unit(console_.io, 4);
    EXPECT_EQ(file_.bytes, " first\r\n second\r\n");
}

TEST_F(FileUnit, FailedWritesAreReportedByCauseAtTheStatement)
{
    support::fault_sink full(1, ENOSPC);
    connect(true, &full);
    auto error = error_of([this] { write_text("record"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 6422);
    EXPECT_EQ(runtime::report_text(*error),
              "\r\nrun-time error F6422: WRITE(results.txt)\r\n- write failed: device full\r\n");
    // The failed data are dropped, so closing does not fail a second time.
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
    auto error = error_of([this] { write_text("lost reader"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 6422);
    EXPECT_EQ(error->kind, runtime::statement_kind::write);
    EXPECT_EQ(error->message, "write failed: Broken pipe");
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

// put_chars and the record's end give the same bytes whichever way they go (two short
// copies with room to spare, one long copy, or pieces around a full buffer): blanks
// owed and characters of every count around 16, after a start of every length in a
// buffer of 23 bytes, against the record as a plain string.
TEST(Records, PiecesAndLineEndsFromEveryPlaceInTheBuffer)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int start = 0; start <= 25; ++start)
        for (int blanks : {0, 1, 2, 5, 15, 16, 17, 40})
            for (int count : {0, 1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 23, 60}) {
                recio::memory_sink file;
                auto unit = recio::make_file_record(4, &file, "f", true);
                unit->buffer_size = 23;
                recio::transfer on =
                    recio::start_transfer(runtime::statement_kind::write, unit.get());
                recio::put_chars(on, start, letters.data());
                on.pending_blanks = blanks;
                recio::put_chars(on, count, letters.data() + 1);
                EXPECT_EQ(on.record_column, start + blanks + count);
                recio::end_record(on);
                std::string expected = letters.substr(0, static_cast<std::size_t>(start)) +
                                       std::string(static_cast<std::size_t>(blanks), ' ') +
                                       letters.substr(1, static_cast<std::size_t>(count)) + "\r\n";
                EXPECT_EQ(file.bytes, expected)
                    << "start " << start << " blanks " << blanks << " count " << count;
                EXPECT_EQ(unit->position, 0);
            }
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

TEST_F(Interrupted, InterruptWhileARecordWaitsForAFullPipeEndsTheRunWithoutIt)
{
    // A pipe filled to the last byte, as a FIFO whose reader has stopped reading: the
    // record's write waits, the interrupt ends it, and nothing of the record is in the
    // pipe (a write of up to 4096 bytes goes into a pipe whole or not at all).
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    std::size_t filled = 0;
    for (std::size_t chunk : {std::size_t{4096}, std::size_t{1}}) {
        std::string bytes(chunk, 'f');
        for (ssize_t n; (n = ::write(ends[1], bytes.data(), chunk)) > 0;)
            filled += static_cast<std::size_t>(n);
    }
    ::fcntl(ends[1], F_SETFL, 0);
    int pipe_end = ends[1];
    EXPECT_EQ(signal_of([pipe_end](recio::io_state& io) {
                  recio::descriptor_sink pipe(pipe_end);
                  recio::disconnect_unit(io.units, 4);
                  recio::connect_unit(io.units, recio::make_file_record(4, &pipe, "fifo", true));
                  pid_t self = ::getpid();
                  if (::fork() == 0) {
                      ::usleep(200 * 1000);
                      ::kill(self, SIGHUP);
                      ::_exit(0);
                  }
                  write_text(io, "a record of 32 bytes, never torn");
              }),
              SIGHUP);
    ::close(ends[1]);
    std::string held;
    char chunk[4096];
    for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;)
        held.append(chunk, static_cast<std::size_t>(n));
    ::close(ends[0]);
    EXPECT_EQ(held, std::string(filled, 'f'));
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
