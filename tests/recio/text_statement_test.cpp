// The end of a console record by its own function against the unit's general one, and
// a WRITE of one text item in one call against the three calls it stands for: the
// same writes one by one, the same error and the same line end owed at termination,
// for texts around the record's 79 columns, after a line, after a typed line on a
// shared console, inside another statement, and with a console that fails at each of
// its writes in each way.
#include "recio/process.hpp"
#include "recio/statement.hpp"
#include "recio/units/records.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Keeps every write apart; the `fail_at`th (counting from 1) fails with `error`.
class logging_sink final : public recio::sink {
public:
    logging_sink(int fail_at, int error) : fail_at_(fail_at), error_(error) {}
    int write(const char* data, std::size_t count) override
    {
        writes.emplace_back(data, count);
        return static_cast<int>(writes.size()) == fail_at_ ? error_ : 0;
    }
    int cut(long long) override { return 0; }
    int close() override { return 0; }

    std::vector<std::string> writes;

private:
    int fail_at_;
    int error_;
};

enum class before { nothing, line, typed_line, outer_statement };

struct outcome {
    std::vector<std::string> writes;
    std::optional<int> error;
    runtime::statement_kind kind = runtime::statement_kind::none;
    std::string unit_name;
};

void text_item(recio::io_state& io, std::string_view text)
{
    recio::write_text_item(io, text.data(), static_cast<int>(text.size()));
}

outcome run(before setup, std::string_view text, int fail_at, int error, bool one_call)
{
    logging_sink output(fail_at, error);
    recio::memory_source input(std::vector<std::string>{"abc\n"});
    recio::memory_sink errors;
    bool terminal = setup == before::typed_line;
    recio::io_state io(recio::console_setup{&input, &output, &errors, terminal, terminal});
    auto say = [&](std::string_view line) {
        if (one_call) {
            recio::write_text_statement(io, recio::console_unit, line.data(),
                                        static_cast<int>(line.size()));
            return;
        }
        recio::begin_write(io, recio::console_unit);
        text_item(io, line);
        recio::end_write(io);
    };
    outcome result;
    auto keep = [&result](const runtime::run_time_error& failure) {
        if (result.error)
            return;
        result.error = failure.number;
        result.kind = failure.kind;
        result.unit_name = failure.unit_name;
    };
    try {
        char name[15];
        switch (setup) {
        case before::nothing:
            break;
        case before::line:
            say("first");
            break;
        case before::typed_line:
            say("name?");
            recio::begin_read(io, recio::console_unit, "(A15)");
            recio::read_text_item(io, name, 15);
            recio::end_read(io);
            break;
        case before::outer_statement:
            recio::begin_write(io, recio::console_unit);
            text_item(io, "outer");
            break;
        }
        say(text);
        if (setup == before::outer_statement) {
            recio::write_real4_item(io, 1.5f);
            recio::end_write(io);
        }
        say("last");
    } catch (const runtime::run_time_error& failure) {
        keep(failure);
    }
    try {
        recio::termination(io);
    } catch (const runtime::run_time_error& failure) {
        keep(failure);
    }
    result.writes = output.writes;
    return result;
}

TEST(TextStatement, WritesAndFailsAsTheThreeCalls)
{
    const std::string texts[] = {"",
                                 "a",
                                 "\tab\t ",
                                 std::string(16, 'x'),
                                 std::string(17, 'x'),
                                 std::string(78, 'x'),
                                 std::string(79, 'x'),
                                 std::string(80, 'x'),
                                 std::string(200, 'x')};
    const before setups[] = {before::nothing, before::line, before::typed_line,
                             before::outer_statement};
    struct failure {
        int at;
        int error;
    };
    std::vector<failure> failures{{0, 0}};
    for (int at = 1; at <= 5; ++at)
        for (int error : {EACCES, EBADF, ENOSPC, EPIPE, EIO})
            failures.push_back({at, error});
    for (before setup : setups)
        for (const std::string& text : texts)
            for (failure fault : failures) {
                SCOPED_TRACE(testing::Message()
                             << "setup " << static_cast<int>(setup) << ", text of " << text.size()
                             << ", write " << fault.at << " fails with " << fault.error);
                outcome general = run(setup, text, fault.at, fault.error, false);
                outcome direct = run(setup, text, fault.at, fault.error, true);
                EXPECT_EQ(direct.writes, general.writes);
                EXPECT_EQ(direct.error, general.error);
                EXPECT_EQ(direct.kind, general.kind);
                EXPECT_EQ(direct.unit_name, general.unit_name);
            }
    // The cases must reach what they are meant to: reported failures, and none.
    EXPECT_EQ(run(before::line, "a", 2, EACCES, true).error, 6421);
    EXPECT_EQ(run(before::line, "a", 2, ENOSPC, true).error, 6422);
    EXPECT_EQ(run(before::line, "a", 2, EPIPE, true).error, std::nullopt);
    EXPECT_EQ(run(before::line, "a", 0, 0, true).writes,
              (std::vector<std::string>{"first", "\r\n", "a", "\r\n", "last", "\r\n"}));
}

// A console record ended by end_console_record and by end_record: the same writes,
// error and unit state after, for records empty, blank-led or led by a carriage-control
// character, a line end owed or not, a record already begun on the device, a position
// owed past the last character, and each write failing in each way.
TEST(TextStatement, ConsoleRecordEndsAsTheGeneralEnd)
{
    struct record_case {
        std::string bytes;
        bool line_end_pending;
        bool control_done;
        bool positioned;
    };
    const record_case cases[] = {
        {"", false, false, false},    {"", true, false, false},
        {"", true, true, false},      {" abc", false, false, false},
        {" abc", true, false, false}, {" ", true, false, false},
        {" abc", true, true, false},  {" abc", true, false, true},
        {"1abc", true, false, false}, {"0abc", false, false, false},
        {"+abc", true, false, false}, {" " + std::string(131, 'x'), true, false, false},
    };
    struct outcome_after {
        std::vector<std::string> writes;
        std::optional<int> error;
        int position;
        bool line_end_pending;
        bool control_done;
        bool operator==(const outcome_after&) const = default;
    };
    for (const record_case& record : cases)
        for (int at = 0; at <= 2; ++at)
            for (int error : {EACCES, ENOSPC, EPIPE, EIO}) {
                auto end = [&](bool own) {
                    logging_sink output(at, error);
                    recio::memory_source input(std::string{});
                    recio::io_state io(recio::console_setup{&input, &output, &output});
                    recio::unit_record& unit = recio::console_output_unit(io.units);
                    unit.state.line_end_pending = record.line_end_pending;
                    unit.state.control_done = record.control_done;
                    recio::transfer on =
                        recio::start_transfer(runtime::statement_kind::write, &unit, &io.units);
                    recio::put_chars(on, static_cast<int>(record.bytes.size()),
                                     record.bytes.data());
                    if (record.positioned) {
                        on.positioned = true;
                        on.record_extent += 3;
                    }
                    outcome_after result{};
                    try {
                        if (own)
                            recio::end_console_record(on);
                        else
                            recio::end_record(on);
                    } catch (const runtime::run_time_error& failure) {
                        result.error = failure.number;
                    }
                    result.writes = output.writes;
                    result.position = unit.position;
                    result.line_end_pending = unit.state.line_end_pending;
                    result.control_done = unit.state.control_done;
                    return result;
                };
                SCOPED_TRACE(testing::Message() << "record \"" << record.bytes << "\", write " << at
                                                << " fails with " << error);
                EXPECT_EQ(end(true), end(false));
            }
}

} // namespace
