// The dialogue's command line: exactly --help or --version as the first argument asks
// for a text; every other argument is a results-file name, as it always was.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const std::string program = support::built_program("solar-angles");

support::run_result dialogue(std::vector<std::string> arguments,
                             std::vector<std::string> input = {})
{
    support::run_options options;
    options.arguments = std::move(arguments);
    options.input = std::move(input);
    options.end_input = true;
    return support::run(program, options);
}

TEST(CommandLine, HelpTellsWhatTheDialogueAsksAndWhereTheManualIs)
{
    // Extra arguments after it change nothing.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--help"}, {"--help", "results.txt"}, {"--help", "--version"}}) {
        auto r = dialogue(arguments);
        SCOPED_TRACE(arguments.size());
        EXPECT_EQ(r.exit_status, 0) << support::describe(r);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.entries.empty()) << "a file was made";
        EXPECT_EQ(r.out.rfind("Usage: solar-angles [RESULTS-FILE]\n", 0), 0u) << r.out;
        EXPECT_EQ(r.out.find('\r'), std::string::npos) << "Unix line ends, as usage texts have";
        // The dialogue's own prompts, so that the two cannot drift apart.
        for (const char* prompt :
             {"code of tracking axis", "latitude angle", "number of day", "surface tilt angle",
              "surface azimuth angle", "time in 24 hours scale"})
            EXPECT_NE(r.out.find("\n  " + std::string(prompt) + " "), std::string::npos) << prompt;
        for (const char* convention : {"north positive", "1 is 1 January", "from the horizontal",
                                       "from due south, east negative", "12 is solar noon",
                                       "first 15 characters", "CR LF", "man solar-angles"})
            EXPECT_NE(r.out.find(convention), std::string::npos) << convention;
    }
}

TEST(CommandLine, VersionIsTheProjectVersion)
{
    auto r = dialogue({"--version"});
    EXPECT_EQ(r.exit_status, 0) << support::describe(r);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string("solar-angles ") + SOLAR_VERSION + "\n");
    EXPECT_TRUE(r.entries.empty());
}

TEST(CommandLine, TextThatCannotBeWrittenIsAFailure)
{
    struct failing_case {
        const char* argument;
        std::string stdout_file;
        std::vector<int> closed;
        const char* err;
    };
    const failing_case cases[] = {
        {"--help", "/dev/full", {}, "solar-angles: standard output: No space left on device\n"},
        {"--version", "/dev/full", {}, "solar-angles: standard output: No space left on device\n"},
        {"--help", "", {1}, "solar-angles: standard output: Bad file descriptor\n"},
    };
    for (const auto& c : cases) {
        support::run_options options;
        options.arguments = {c.argument};
        options.stdout_file = c.stdout_file;
        options.closed_descriptors = c.closed;
        auto r = support::run(program, options);
        EXPECT_EQ(r.exit_status, 1) << c.argument << " " << support::describe(r);
        EXPECT_EQ(r.err, c.err) << c.argument;
    }
}

// As for `solar-angles --help | head -1`: the reader had what it wanted.
TEST(CommandLine, TextForAReaderThatHasGoneIsNoFailure)
{
    support::run_options options;
    // The reader has ended before the program starts: every write meets a closed pipe.
    options.arguments = {"-c",
                         "exec 3> >(exit 0); wait $!; "
                         "\"$0\" --help >&3 2>err.txt; echo $? >status.txt",
                         program};
    auto r = support::run("/bin/bash", options);
    ASSERT_EQ(r.exit_status, 0) << support::describe(r) << r.err;
    EXPECT_EQ(r.files["status.txt"], "0\n");
    EXPECT_EQ(r.files["err.txt"], "");
}

// A session that takes its results-file name from the first argument (the name is
// answered with an empty line) gives the same bytes whatever that name is.
TEST(CommandLine, EveryOtherArgumentIsAResultsFileName)
{
    const std::vector<std::string> session = {"\n", "ns\n", "40\n", "172\n", "9\n", "n\n"};
    auto plain = dialogue({"plain.txt"}, session);
    ASSERT_EQ(plain.exit_status, 0) << support::describe(plain) << plain.err;
    const std::string records = plain.files["plain.txt"];
    ASSERT_FALSE(records.empty());
    struct name_case {
        std::vector<std::string> arguments;
        std::string file; // as the name is kept: blanks around it dropped
    };
    const name_case cases[] = {
        {{"./--help"}, "--help"},       {{"./--version"}, "--version"},
        {{"--help=all"}, "--help=all"}, {{"--HELP"}, "--HELP"},
        {{"--hel"}, "--hel"},           {{"-h"}, "-h"},
        {{"--versions"}, "--versions"}, {{"--version "}, "--version"},
        {{" --help"}, "--help"},        {{"--"}, "--"},
        {{"r.txt", "--help"}, "r.txt"}, {{"r.txt", "--version"}, "r.txt"},
    };
    for (const auto& c : cases) {
        auto r = dialogue(c.arguments, session);
        SCOPED_TRACE("first argument \"" + c.arguments.front() + "\"");
        EXPECT_EQ(r.exit_status, 0) << support::describe(r) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, plain.out);
        EXPECT_EQ(r.files, (std::map<std::string, std::string>{{c.file, records}}));
    }
}

} // namespace
