// Connecting unit 4 through recio-probe: the blank-name prompt, the argument rule,
// devices and the reports, as whole-process bytes over pipes and over a terminal.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using support::console;
using support::describe;
using support::printable;
using support::run_options;
using support::run_result;

// No line end follows the question mark and blank, and typed answers are not part of the collected
// output. Repeated prompts therefore stand directly one after the other, at a terminal too.
const std::string prompt = "File name missing or blank - please enter file name\r\nUNIT 4? ";

// The leading line end puts the report on a line of its own, even after a prompt left open. For
// example, 6501 with "OPEN()" and end of file gives an empty line, then "run-time error F6501:
// OPEN()", then "- end of file".
std::string report(int number, const std::string& statement, const std::string& message)
{
    return "\r\nrun-time error F" + std::to_string(number) + ": " + statement + "\r\n- " + message +
           "\r\n";
}

const std::string not_found = "file or path not found";
const std::string access_denied = "access denied";
const std::string invalid_name = "invalid file name or parameter";
const std::string end_of_file = "end of file";
const std::string device_full = "write failed: device full";
const std::string write_refused = "write refused: access denied or file locked";

// The first argument is the file name and each further one a record to write; after "--" come the
// program arguments that a blank name can use. `options.arguments` is overwritten, so anything a
// caller stored there is lost. Since `options` is a copy, the caller's own object stays as it was.
run_result run_open(const std::vector<std::string>& arguments, run_options options = {})
{
    options.arguments = {"open"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    return support::run(support::built_program("recio-probe"), options);
}

std::string repeated(const std::string& text, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

const char* name_of(console mode) { return mode == console::terminal ? "terminal" : "pipes"; }

TEST(ProbeOpen, BlankNamePromptsUntilANameIsTyped)
{
    // A 259-character name of "./" steps and out.txt; what follows on the line is dropped.
    const std::string long_line = repeated("./", 126) + "out.txt" + "IGNORED\n";
    struct prompt_case {
        std::vector<std::string> input;
        int prompts;
    };
    // An empty line and a line of blanks each bring the prompt back, so the first row needs three
    // prompts for its one name. Blanks around a name are dropped, and a CR before the newline
    // belongs to neither a blank answer nor a name.
    const prompt_case cases[] = {
        {{"\n", "  \n", " out.txt \n"}, 3},
        {{"\r\n", "out.txt\r\n"}, 2},
        {{long_line}, 1},
    };
    for (console mode : {console::pipes, console::terminal}) {
        for (const prompt_case& c : cases) {
            SCOPED_TRACE(std::string(name_of(mode)) + " " + printable(c.input.front()));
            run_options options;
            options.mode = mode;
            options.input = c.input;
            run_result r = run_open({"   ", " L1"}, options);
            EXPECT_EQ(printable(r.out), printable(repeated(prompt, c.prompts)));
            EXPECT_EQ(printable(r.err), "");
            EXPECT_TRUE(r.exited && r.exit_status == 0) << describe(r);
            // Comparing the whole map also proves that no second file appeared, say one with a
            // blank or a CR in its name. The blank in front of L1 stays, as records go to a file
            // unchanged.
            EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"out.txt", " L1\r\n"}}));
        }
    }
}

TEST(ProbeOpen, RedirectedInputMayHoldSeveralLinesInOneRead)
{
    run_options options;
    // The empty first line costs one prompt, the second line answers the next, and the third is
    // not used. The program may get all of this in a single read, so it has to keep what follows
    // the first line for the second prompt.
    options.input = {"\r\n  out.txt\r\nleft for later\n"};
    options.all_input_at_once = true;
    run_result r = run_open({"   ", " L1"}, options);
    EXPECT_EQ(printable(r.out), printable(prompt + prompt));
    EXPECT_TRUE(r.exited && r.exit_status == 0) << describe(r) << printable(r.err);
    EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"out.txt", " L1\r\n"}}));
}

TEST(ProbeOpen, InputEndingAtThePromptIsF6501WithNoName)
{
    // The parentheses stay empty because the input ended before a name was known.
    const std::string expected = report(6501, "OPEN()", end_of_file);
    for (console mode : {console::pipes, console::terminal}) {
        SCOPED_TRACE(name_of(mode));
        run_options options;
        options.mode = mode;
        options.end_input = true;
        run_result r = run_open({"   "}, options);
        EXPECT_EQ(printable(r.out), printable(prompt));
        EXPECT_EQ(printable(r.err), printable(expected));
        EXPECT_TRUE(r.exited && r.exit_status == 1) << describe(r);
        // A failed prompt must leave nothing behind in the working directory, not even an empty
        // file.
        EXPECT_TRUE(r.entries.empty());
    }
    // The null device is a character device that gives nothing: asked once, not forever.
    run_options options;
    // `run_open` would replace these arguments, so the shell is run directly. The path after the
    // script becomes `$0`, and `exec` makes the probe take the shell's place, so the status
    // checked below is the probe's own. The quotes keep the three blanks together as one argument.
    options.arguments = {"-c", "exec \"$0\" open '   ' </dev/null",
                         support::built_program("recio-probe")};
    run_result r = support::run("/bin/sh", options);
    EXPECT_EQ(printable(r.out), printable(prompt));
    EXPECT_EQ(printable(r.err), printable(expected));
    EXPECT_TRUE(r.exited && r.exit_status == 1) << describe(r);
}

TEST(ProbeOpen, BlankNameTakesTheNextProgramArgument)
{
    struct argument_case {
        std::vector<std::string> arguments;
        std::vector<std::string> input;
        std::string out;
        std::string file;
    };
    // An empty `out` means that the argument answered for the user and no prompt was shown. In the
    // first row other.txt stays unused, because one blank name takes one argument; the third row
    // shows that a blank argument does not make the program move on to the next one.
    const argument_case cases[] = {
        {{"   ", " L1", "--", "arg.txt", "other.txt"}, {}, "", "arg.txt"},
        {{"   ", " L1", "--", "  arg.txt  "}, {}, "", "arg.txt"},
        // A blank argument is used up and the prompt follows; one argument per blank name.
        {{"   ", " L1", "--", "   ", "other.txt"}, {"typed.txt\n"}, prompt, "typed.txt"},
        // A name that is not blank leaves the arguments alone.
        {{"given.txt", " L1", "--", "arg.txt"}, {}, "", "given.txt"},
    };
    for (const argument_case& c : cases) {
        SCOPED_TRACE(c.file);
        run_options options;
        options.input = c.input;
        run_result r = run_open(c.arguments, options);
        EXPECT_EQ(printable(r.out), printable(c.out));
        EXPECT_TRUE(r.exited && r.exit_status == 0) << describe(r) << printable(r.err);
        EXPECT_EQ(r.files, (std::map<std::string, std::string>{{c.file, " L1\r\n"}}));
    }
}

TEST(ProbeOpen, DeviceNamesWriteConsoleRecordsOrNothing)
{
    struct device_case {
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    };
    // Names match in either case, and CON and NUL also with an extension. On a console unit the
    // first character of a record is consumed: "Lx" prints x, just as " y" prints y. /dev/stdout
    // is treated as a file instead, so its records keep their leading blank.
    const device_case cases[] = {
        {{"CON", " first", " second"}, "first\r\nsecond\r\n", ""},
        {{"con.txt", " first"}, "first\r\n", ""},
        // The first character of each record is its carriage control, whatever it is.
        {{"user", "Lx", " y"}, "x\r\ny\r\n", ""},
        {{"USER.", " a"}, "a\r\n", ""},
        {{"err", " a", " b"}, "", "a\r\nb\r\n"},
        {{"NUL", " a", " b"}, "", ""},
        {{"nul.dat", " a"}, "", ""},
        // A device named by its path is a file unit written as it is.
        {{"/dev/stdout", " a", " b"}, " a\r\n b\r\n", ""},
    };
    for (console mode : {console::pipes, console::terminal}) {
        for (const device_case& c : cases) {
            SCOPED_TRACE(std::string(name_of(mode)) + " " + c.arguments.front());
            run_options options;
            options.mode = mode;
            run_result r = run_open(c.arguments, options);
            EXPECT_EQ(printable(r.out), printable(c.out));
            EXPECT_EQ(printable(r.err), printable(c.err));
            EXPECT_TRUE(r.exited && r.exit_status == 0) << describe(r);
            // A device name must not leave an ordinary file called con.txt or nul.dat behind.
            EXPECT_TRUE(r.entries.empty());
        }
    }
}

TEST(ProbeOpen, NamesThatLookLikeDevicesButAreFiles)
{
    // The counterpart to the device names above: with these extensions ERR, LPT1 and USER stand
    // for files, although "err" and "USER." are devices and LPT1 alone is refused. The blank kept
    // in front of the record shows that it went through a file unit.
    for (const std::string name : {"ERR.txt", "LPT1.txt", "user.dat"}) {
        run_result r = run_open({name, " a"});
        EXPECT_EQ(printable(r.out), "") << name;
        EXPECT_TRUE(r.exited && r.exit_status == 0) << name << describe(r) << printable(r.err);
        EXPECT_EQ(r.files, (std::map<std::string, std::string>{{name, " a\r\n"}}));
    }
}

TEST(ProbeOpen, FullDeviceIsF6422AtTheFirstWrite)
{
    // Each record reaches the file when its WRITE ends: the first one fails, of one
    // record or of many.
    std::vector<std::string> many(41, std::string(30, 'r'));
    many.front() = "/dev/full";
    struct full_case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const full_case cases[] = {
        {{"/dev/full", " a"}, report(6422, "WRITE(/dev/full)", device_full)},
        {many, report(6422, "WRITE(/dev/full)", device_full)},
    };
    for (const full_case& c : cases) {
        run_result r = run_open(c.arguments);
        EXPECT_EQ(printable(r.err), printable(c.err));
        EXPECT_TRUE(r.exited && r.exit_status == 1) << describe(r);
    }
}

TEST(ProbeOpen, FailedConnectionsReportTheNameAndCreateNothing)
{
    // Cut to 259 characters, this is still one path component above the Linux limit of 255, so
    // opening it fails. The 259 characters of the earlier prompt test pass because their
    // components are short.
    const std::string long_name = repeated("n", 300);
    struct failure_case {
        std::vector<std::string> arguments;
        std::vector<std::string> input;
        std::string err;
    };
    // A missing parent directory gives 6416 and a directory used as a file 6414. LPT1 without an
    // extension counts as a device that is not there, and "aux.x" is reported as aux, without its
    // extension.
    const failure_case cases[] = {
        {{"nodir/x.txt", " a"}, {}, report(6416, "OPEN(nodir/x.txt)", not_found)},
        {{"adir"}, {}, report(6414, "OPEN(adir)", access_denied)},
        {{"LPT1"}, {}, report(6416, "OPEN(LPT1)", not_found)},
        {{"aux.x"}, {}, report(6416, "OPEN(aux)", not_found)},
        // A typed name keeps 259 characters.
        {{"   "},
         {long_name + "\n"},
         report(6412, "OPEN(" + long_name.substr(0, 259) + ")", invalid_name)},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        run_options options;
        options.input = c.input;
        options.files = {{"adir", "", 0755, true}};
        run_result r = run_open(c.arguments, options);
        // Only the row with typed input has a blank name, so only that one shows the prompt.
        EXPECT_EQ(printable(r.out), c.input.empty() ? "" : printable(prompt));
        EXPECT_EQ(printable(r.err), printable(c.err));
        EXPECT_TRUE(r.exited && r.exit_status == 1) << describe(r);
        // The single entry is adir, created for each row, so the failed open has added nothing.
        EXPECT_EQ(r.entries.size(), 1u);
    }
}

TEST(ProbeOpen, PermissionsRefusedToAnOrdinaryUser)
{
    // Root is not held back by permission bits, so these refusals can be seen only when the
    // program runs as another user.
    if (const char* reason = support::unprivileged_unavailable())
        GTEST_SKIP() << reason;
    struct permission_case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // A read-only file connects read-only; the cut at the first WRITE is refused, or for an
    // empty file, which needs no cut, the write of its first record.
    const permission_case cases[] = {
        {{"ro.txt", " L1"}, report(6421, "WRITE(ro.txt)", write_refused)},
        {{"empty.txt", " L1"}, report(6421, "WRITE(empty.txt)", write_refused)},
        {{"locked/x.txt", " L1"}, report(6414, "OPEN(locked/x.txt)", access_denied)},
    };
    for (const permission_case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        run_options options;
        options.unprivileged = true;
        options.files = {{"ro.txt", "old contents", 0444, false},
                         {"empty.txt", "", 0444, false},
                         {"locked", "", 0555, true}};
        run_result r = run_open(c.arguments, options);
        // Run with more rights, the program would give other results for each row, so the test
        // stops here instead of listing misleading failures.
        ASSERT_TRUE(r.ran_unprivileged);
        EXPECT_EQ(printable(r.err), printable(c.err));
        EXPECT_TRUE(r.exited && r.exit_status == 1) << describe(r);
        // The old contents must survive: a refused write may not empty the file first. The
        // directory locked is not part of `files`, but it counts among the three entries checked
        // next, where a created x.txt would make four.
        EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"ro.txt", "old contents"},
                                                               {"empty.txt", ""}}));
        EXPECT_EQ(r.entries.size(), 3u);
    }
}

} // namespace
