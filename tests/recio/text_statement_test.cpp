// A list-directed WRITE of one text item given at once (write_statement, which writes
// a console line straight from the text) against the three calls it stands for: the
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
            const recio::item_value items[] = {line};
            recio::write_statement(io, recio::console_unit, items);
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

} // namespace
