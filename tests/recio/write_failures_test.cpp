// Write failures of the results file, driven on purpose: a small session of records on
// unit 4 whose sink fails at each of its writes in turn, with each kind of failure, as
// a full disk, a refused write or an interrupted one would.
#include "recio/statement.hpp"
#include "runtime/errors.hpp"
#include "solar/results_layout.hpp"
#include "support/memory_console.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr int records = 30; // with the header 31 x 95 bytes: writes of 1024, 1024 and 897

struct session_outcome {
    std::optional<runtime::run_time_error> error;
    int statements_done = 0; // the header and data statements that ended
};

// The header, `records` data records, the close; stops at the first run-time error.
session_outcome run_session(recio::sink& file, bool existing = false)
{
    support::memory_console console("");
    recio::io_state& io = console.io;
    recio::connect_unit(io.units, recio::make_file_record(4, &file, "results.txt", !existing));
    session_outcome outcome;
    const char code[15] = {'f', 'i', 'x', ' ', ' ', ' ', ' ', ' ',
                           ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    try {
        recio::begin_write(io, 4, solar::header_format);
        recio::end_write(io);
        ++outcome.statements_done;
        for (int i = 0; i < records; ++i) {
            recio::begin_write(io, 4, solar::data_format);
            recio::write_text_item(io, code, 15);
            for (float value : {43.0f, static_cast<float>(i + 1), 10.5f, 45.0f, 15.0f, 35.2f})
                recio::write_real4_item(io, value);
            recio::write_int4_item(io, 10);
            recio::write_real4_item(io, 60.6f);
            recio::write_real4_item(io, 1.66f);
            recio::end_write(io);
            ++outcome.statements_done;
        }
        recio::close_unit(io, 4);
    } catch (const runtime::run_time_error& error) {
        outcome.error = error;
        recio::abandon_statements(io);
        // Termination closes the unit again: what failed is not written twice.
        recio::close_all_units(io.units);
    }
    return outcome;
}

struct failure_kind {
    int error;
    int number;
    const char* words; // what the message says besides the table's text, if anything
};

TEST(WriteFailures, AtEveryWriteOfASessionEachCauseIsReportedAndNoFinishedBlockIsLost)
{
    recio::memory_sink clean;
    ASSERT_FALSE(run_session(clean).error);
    const std::string whole = clean.bytes;
    ASSERT_EQ(whole.size(), 31u * 95);
    const int writes = 3;
    const failure_kind kinds[] = {
        {ENOSPC, 6422, nullptr},
        {EDQUOT, 6422, nullptr},
        {EFBIG, 6422, nullptr},
        {EACCES, 6421, nullptr},
        {EPERM, 6421, nullptr},
        {EBADF, 6421, nullptr},
        {EROFS, 6421, nullptr},
        {EINTR, 6422, "Interrupted system call"},
        {EIO, 6422, "Input/output error"},
    };
    for (int at = 1; at <= writes; ++at) {
        for (const failure_kind& kind : kinds) {
            for (std::size_t delivered : {std::size_t{0}, std::size_t{100}}) {
                SCOPED_TRACE("write " + std::to_string(at) + ", " + std::strerror(kind.error) +
                             ", " + std::to_string(delivered) + " bytes taken");
                support::fault_sink file(at, kind.error, delivered);
                session_outcome outcome = run_session(file);
                ASSERT_TRUE(outcome.error);
                EXPECT_EQ(outcome.error->number, kind.number);
                EXPECT_EQ(outcome.error->unit_name, "results.txt");
                if (kind.words) {
                    EXPECT_NE(outcome.error->message.find(kind.words), std::string::npos)
                        << outcome.error->message;
                }
                // A full block goes out inside the statement that fills it; the rest at the close.
                bool at_close = at == writes;
                EXPECT_EQ(outcome.error->kind, at_close ? runtime::statement_kind::close
                                                        : runtime::statement_kind::write);
                // Every block before the failing write is in the file, whole, and then
                // what the failing write took: nothing is written after the failure.
                std::size_t before = 1024u * static_cast<std::size_t>(at - 1);
                EXPECT_EQ(file.bytes, whole.substr(0, before + delivered));
                EXPECT_EQ(file.writes, at);
                // The statement whose record ran into the failing block's end did not end.
                int done = at_close ? records + 1 : 1024 * at / 95;
                EXPECT_EQ(outcome.statements_done, done);
            }
        }
    }
}

TEST(WriteFailures, RefusedCutOfAnExistingFileStopsTheHeader)
{
    const std::pair<int, int> cases[] = {{EACCES, 6421}, {EPERM, 6421}, {ENOSPC, 6422}};
    for (auto [cut_error, number] : cases) {
        support::fault_sink file(0, 0);
        file.bytes = "old contents";
        file.cut_error = cut_error;
        session_outcome outcome = run_session(file, true);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->number, number);
        EXPECT_EQ(outcome.error->kind, runtime::statement_kind::write);
        EXPECT_EQ(outcome.statements_done, 0);
        EXPECT_EQ(file.bytes, "old contents");
        EXPECT_EQ(file.writes, 0);
    }
}

TEST(WriteFailures, AnExistingFileIsCutOnceAtTheHeader)
{
    support::fault_sink file(0, 0);
    file.bytes = std::string(5000, 'o');
    session_outcome outcome = run_session(file, true);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(file.cuts, 1);
    EXPECT_EQ(file.bytes.size(), 31u * 95);
}

} // namespace
