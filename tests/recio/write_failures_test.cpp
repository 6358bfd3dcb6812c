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
#include <string_view>
#include <utility>

namespace {

constexpr int records = 30; // with the header 31 records of 95 bytes, each in a write of its own

struct session_outcome {
    std::optional<runtime::run_time_error> error;
    int statements_done = 0; // the header and data statements that ended
};

// The data record, its items given at once as the dialogue gives them, or one call at
// a time.
void write_data_record(recio::io_state& io, int i, bool at_once)
{
    const char code[15] = {'f', 'i', 'x', ' ', ' ', ' ', ' ', ' ',
                           ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    const recio::item_value items[] = {std::string_view(code, 15),
                                       43.0f,
                                       static_cast<float>(i + 1),
                                       10.5f,
                                       45.0f,
                                       15.0f,
                                       35.2f,
                                       10,
                                       60.6f,
                                       1.66f};
    if (at_once) {
        recio::write_statement(io, 4, solar::data_format, items);
        return;
    }
    recio::begin_write(io, 4, solar::data_format);
    for (const recio::item_value& item : items) {
        if (item.type == recio::item_type::text)
            recio::write_text_item(io, item.text.data(), static_cast<int>(item.text.size()));
        else if (item.type == recio::item_type::int4)
            recio::write_int4_item(io, item.int4);
        else
            recio::write_real4_item(io, item.real4);
    }
    recio::end_write(io);
}

// The header, `records` data records, the close; stops at the first run-time error.
// A file that is no regular file (a FIFO, a device) is never cut.
session_outcome run_session(recio::sink& file, bool existing = false, bool regular = true,
                            bool at_once = false)
{
    support::memory_console console("");
    recio::io_state& io = console.io;
    auto unit = recio::make_file_record(4, &file, "results.txt", !existing);
    unit->cut_on_first_write = regular;
    recio::connect_unit(io.units, std::move(unit));
    session_outcome outcome;
    try {
        recio::begin_write(io, 4, solar::header_format);
        recio::end_write(io);
        ++outcome.statements_done;
        for (int i = 0; i < records; ++i) {
            write_data_record(io, i, at_once);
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

TEST(WriteFailures, AtEveryRecordOfASessionEachCauseIsReportedThereAndTheFileKeepsWholeRecords)
{
    recio::memory_sink clean;
    ASSERT_FALSE(run_session(clean).error);
    const std::string whole = clean.bytes;
    ASSERT_EQ(whole.size(), 31u * 95);
    recio::memory_sink at_once;
    ASSERT_FALSE(run_session(at_once, false, true, true).error);
    ASSERT_EQ(at_once.bytes, whole);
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
    for (int at = 1; at <= records + 1; ++at) {
        for (const failure_kind& kind : kinds) {
            for (auto [delivered, at_once] :
                 {std::pair{std::size_t{0}, false}, std::pair{std::size_t{50}, false},
                  std::pair{std::size_t{50}, true}}) {
                SCOPED_TRACE("write " + std::to_string(at) + ", " + std::strerror(kind.error) +
                             ", " + std::to_string(delivered) + " bytes taken" +
                             (at_once ? ", items given at once" : ""));
                support::fault_sink file(at, kind.error, delivered);
                session_outcome outcome = run_session(file, false, true, at_once);
                ASSERT_TRUE(outcome.error);
                EXPECT_EQ(outcome.error->number, kind.number);
                EXPECT_EQ(outcome.error->unit_name, "results.txt");
                if (kind.words) {
                    EXPECT_NE(outcome.error->message.find(kind.words), std::string::npos)
                        << outcome.error->message;
                }
                EXPECT_EQ(outcome.error->message.find("torn"), std::string::npos);
                // Raised by the statement whose record failed, before any later one.
                EXPECT_EQ(outcome.error->kind, runtime::statement_kind::write);
                EXPECT_EQ(outcome.statements_done, at - 1);
                // Every record before it is in the file, whole; what the failing write
                // took is cut away, and nothing is written after it.
                EXPECT_EQ(file.bytes, whole.substr(0, 95u * static_cast<std::size_t>(at - 1)));
                EXPECT_EQ(file.writes, at);
            }
        }
    }
}

TEST(WriteFailures, AFileThatCannotBeCutBackIsSaidToMayEndInATornRecord)
{
    const std::string note = "\r\n- the file may end in a torn record";
    struct cut_case {
        int error;
        bool regular;
        int cut_error;
        std::string message; // after "- " on the report's second line
        int cuts;
    };
    const cut_case cases[] = {
        {ENOSPC, true, EIO, "write failed: device full" + note, 1},
        {EIO, true, EPERM, "write failed: Input/output error" + note, 1},
        {EACCES, true, EIO, "write refused: access denied or file locked" + note, 1},
        // No regular file: nothing to cut, nothing said (a FIFO takes a record whole or
        // not at all).
        {ENOSPC, false, EIO, "write failed: device full", 0},
    };
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.message);
        support::fault_sink file(3, c.error, 50);
        file.cut_error = c.cut_error;
        session_outcome outcome = run_session(file, false, c.regular);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(runtime::report_text(*outcome.error),
                  "\r\nrun-time error F" + std::to_string(outcome.error->number) +
                      ": WRITE(results.txt)\r\n- " + c.message + "\r\n");
        EXPECT_EQ(file.cuts, c.cuts);
        EXPECT_EQ(file.bytes.size(), 2u * 95 + 50);
    }
}

TEST(WriteFailures, ARecordLongerThanTheBufferIsCutBackWhole)
{
    // Two records, then one of 1100 bytes in two writes (1024, then 78 with its CR LF):
    // a failure at either leaves the two, also when the first block was taken.
    for (int at : {3, 4}) {
        SCOPED_TRACE("write " + std::to_string(at));
        support::fault_sink file(at, ENOSPC, 10);
        support::memory_console console("");
        recio::io_state& io = console.io;
        recio::connect_unit(io.units, recio::make_file_record(4, &file, "results.txt", true));
        const std::string long_text(1100, 'l');
        std::optional<runtime::run_time_error> error;
        try {
            for (const std::string& text : {std::string("one"), std::string("two"), long_text}) {
                recio::begin_write(io, 4, "(A)");
                recio::write_text_item(io, text.data(), static_cast<int>(text.size()));
                recio::end_write(io);
            }
        } catch (const runtime::run_time_error& raised) {
            error = raised;
            recio::abandon_statements(io);
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number, 6422);
        EXPECT_EQ(file.writes, at);
        EXPECT_EQ(file.bytes, "one\r\ntwo\r\n");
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
