// recio-probe's own command line: the help it prints on request, and what it says
// when a command or an item cannot be used.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the arguments are set; input, mode and the other run_options keep their defaults.
support::run_result run_probe(const std::vector<std::string>& arguments)
{
    support::run_options options;
    options.arguments = arguments;
    return support::run(support::built_program("recio-probe"), options);
}

TEST(ProbeUsage, HelpGoesToStandardOutputWithTheItemSyntax)
{
    for (const char* flag : {"--help", "-h"}) {
        support::run_result result = run_probe({flag});
        EXPECT_TRUE(result.exited && result.exit_status == 0)
            << flag << ": " << support::describe(result);
        // Help that was asked for is a result, not an error: status 0, and standard error stays
        // empty.
        EXPECT_EQ(result.err, "") << flag;
        EXPECT_TRUE(result.out.starts_with("usage: recio-probe list ITEM...\n")) << result.out;
        for (const char* form : {"write FORMAT ITEM...", "read-real [ITEM]", "open NAME [LINE...]",
                                 "i:N ", "r:DECIMAL ", "x:HHHHHHHH ", "t:TEXT "})
            EXPECT_NE(result.out.find(form), std::string::npos) << flag << " lacks " << form;
    }
}

TEST(ProbeUsage, AWrongCommandLineShowsTheSynopsisOnStandardError)
{
    // In turn: no command, an unknown one that merely begins with "list", write without a format,
    // open without a name, and read-real with two items where it takes at most one.
    const std::vector<std::vector<std::string>> command_lines = {
        {}, {"lists", "i:1"}, {"write"}, {"open"}, {"read-real", "r:1", "r:2"}};
    for (const auto& arguments : command_lines) {
        support::run_result result = run_probe(arguments);
        // front() of an empty vector is undefined, so the run without arguments gets a label of
        // its own.
        std::string shown = arguments.empty() ? "(none)" : arguments.front();
        EXPECT_TRUE(result.exited && result.exit_status == 2)
            << shown << ": " << support::describe(result);
        EXPECT_EQ(result.out, "") << shown;
        EXPECT_TRUE(result.err.starts_with("usage: recio-probe list ITEM...\n")) << result.err;
        EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    }
}

TEST(ProbeUsage, ABadItemIsNamedWithTheFormsAccepted)
{
    struct bad_item {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The message quotes the offending item, wherever it stands: 'i:1' passes and 'i:1.5' is
    // refused, as N must be whole. 'x:7F80' has four of the eight hex digits needed. read-real
    // reads a real, so it refuses the text form that write accepts and lists two forms instead of
    // four.
    const std::vector<bad_item> cases = {
        {{"write", "(I3)", "q:1"},
         "recio-probe: bad item 'q:1': an item is i:N, r:DECIMAL, x:HHHHHHHH or t:TEXT\n"},
        {{"list", "i:1", "i:1.5"},
         "recio-probe: bad item 'i:1.5': an item is i:N, r:DECIMAL, x:HHHHHHHH or t:TEXT\n"},
        {{"list", "x:7F80"},
         "recio-probe: bad item 'x:7F80': an item is i:N, r:DECIMAL, x:HHHHHHHH or t:TEXT\n"},
        {{"read-real", "t:5"}, "recio-probe: bad item 't:5': an item is r:DECIMAL or x:HHHHHHHH\n"},
    };
    for (const auto& c : cases) {
        support::run_result result = run_probe(c.arguments);
        EXPECT_TRUE(result.exited && result.exit_status == 2) << support::describe(result);
        // In the list case a good 'i:1' comes before the bad item, yet nothing is printed: the
        // items are checked before any output.
        EXPECT_EQ(result.out, "") << c.message;
        EXPECT_EQ(result.err, c.message);
    }
}

} // namespace
