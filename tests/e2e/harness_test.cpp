// The process runner itself, checked with ordinary system programs: if it adds, loses or
// reorders a byte, every end-to-end test built on it would mislead.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using support::console;
using support::describe;
using support::printable;
using support::run;
using support::run_options;
using support::run_result;

const std::string shell = "/bin/sh";

// Puts the text behind `-c`, so the result suits a run of a shell, while the shell itself is still
// named in the call to `run`. Fields other than mode and arguments keep their defaults; a test
// sets its input, signal or limits on the returned object.
run_options script(std::string text, console mode = console::pipes)
{
    run_options options;
    options.mode = mode;
    options.arguments = {"-c", std::move(text)};
    return options;
}

const char* name_of(console mode) { return mode == console::terminal ? "terminal" : "pipes"; }

TEST(Harness, EveryByteGoesThroughAndInputEnds)
{
    // On the terminal the last chunk is ended by the first Ctrl-D and the input by a second.
    for (console mode : {console::pipes, console::terminal}) {
        run_options options;
        options.mode = mode;
        // The middle chunk needs its explicit length of 6 (x, NUL, 0xff, tab, CR, LF): built from
        // the literal alone, the string would end at the NUL.
        options.input = {"abc\n", std::string("x\0\xff\t\r\n", 6), "no line end"};
        options.end_input = true;
        run_result r = run("/bin/cat", options);
        EXPECT_EQ(printable(r.out),
                  printable(options.input[0] + options.input[1] + options.input[2]))
            << name_of(mode);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.exited && r.exit_status == 0) << name_of(mode) << ": " << describe(r);
        EXPECT_EQ(r.chunks_typed, 3u);
    }
}

TEST(Harness, TerminalPassesTypedAndWrittenBytesUnchanged)
{
    // Each byte here is a key a default terminal would act on or translate; head writes
    // back the one line it read, so the output shows both directions.
    const std::string lines[] = {
        "plain\n",
        "cr\rinside and before\r\n",
        "ctrl-z \x1a ctrl-c \x03 quit \x1c\n",
        "erase \x7f kill \x15 werase \x17 lnext \x16 reprint \x12\n",
        "xon \x11 xoff \x13 high \xe9\xff\n",
        std::string("nul \0 inside\n", 13),
        "\n",
    };
    for (const std::string& line : lines) {
        run_options options;
        options.mode = console::terminal;
        // With `-n 1` head stops by itself after one line, so these runs set no end of input. That
        // is why each entry above holds exactly one newline, at its end; the explicit length 13
        // keeps the entry with a NUL whole.
        options.arguments = {"-n", "1"};
        options.input = {line};
        run_result r = run("/usr/bin/head", options);
        EXPECT_EQ(printable(r.out), printable(line)) << describe(r);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.exited && r.exit_status == 0) << printable(line) << ": " << describe(r);
    }
}

TEST(Harness, TerminalIsTheControllingCharacterDevice)
{
    // Each check prints its word only when it holds, so the expected text lists the checks that
    // passed. The word err is absent from both rows: in terminal mode standard error is still no
    // terminal. The subshell around `: </dev/tty` keeps a failed redirection from ending the shell
    // before the last printf. That printf sends one bare newline and one CR LF, so an added or
    // dropped CR would show.
    const std::string probe = "[ -t 0 ] && echo in; [ -t 1 ] && echo out; [ -t 2 ] && echo err;"
                              "test -c /dev/stdin && echo chr; (: </dev/tty) 2>/dev/null && "
                              "echo ctty; printf 'a\\nb\\r\\n'";
    struct {
        console mode;
        std::string out;
    } cases[] = {
        {console::terminal, "in\nout\nchr\nctty\na\nb\r\n"},
        {console::pipes, "a\nb\r\n"},
    };
    for (const auto& c : cases) {
        run_result r = run(shell, script(probe, c.mode));
        EXPECT_EQ(printable(r.out), printable(c.out)) << name_of(c.mode);
        EXPECT_TRUE(r.exited && r.exit_status == 0) << describe(r);
    }
}

TEST(Harness, TypesEachLineOnlyOnceTheProgramWaitsForIt)
{
    // `read -t 0` succeeds when input is already there: a line typed ahead shows as EARLY.
    const std::string dialogue = "for i in 1 2 3; do printf \"q$i?\"; read -t 0 && printf EARLY;"
                                 "IFS= read -r a; printf '[%s]' \"$a\"; done";
    for (console mode : {console::pipes, console::terminal}) {
        run_options options = script(dialogue, mode);
        options.input = {"one\n", "two\n", "three\n"};
        run_result r = run("/bin/bash", options);
        EXPECT_EQ(r.out, "q1?[one]q2?[two]q3?[three]") << name_of(mode);
        EXPECT_EQ(r.err, "") << name_of(mode);
        EXPECT_TRUE(r.exited && r.exit_status == 0) << name_of(mode) << ": " << describe(r);
    }
    // The same dialogue fed in one go does see its input early: the probe can tell.
    run_options ahead = script(dialogue);
    ahead.input = {"one\n", "two\n", "three\n"};
    ahead.all_input_at_once = true;
    run_result r = run("/bin/bash", ahead);
    // The search starts at q2 because the first probe may still run before the input is written.
    // Once the line one has been read, the lines two and three are already waiting, so both later
    // probes must report them.
    EXPECT_NE(r.out.find("q2?EARLY[two]q3?EARLY[three]"), std::string::npos) << r.out;
}

TEST(Harness, SignalArrivesWhileTheProgramWaits)
{
    struct {
        console mode;
        int signal;
    } cases[] = {
        {console::pipes, SIGTERM},
        {console::terminal, SIGINT},
        {console::terminal, SIGHUP},
    };
    for (const auto& c : cases) {
        // The shell prints ready, reads x, prints [x] and blocks in the second `read`. The signal
        // is set to come after one chunk, so it ends the shell there: y is not typed,
        // `chunks_typed` stays 1 and the word never does not appear.
        run_options options =
            script("printf ready; read a; printf '[%s]' \"$a\"; read b; echo never", c.mode);
        options.input = {"x\n", "y\n"};
        options.signal = c.signal;
        options.signal_after = 1;
        // An ignored signal in this process must not stay ignored in the program.
        struct sigaction ignore {
        }, saved{};
        ignore.sa_handler = SIG_IGN;
        // An ignored signal stays ignored across fork and exec, so unless the runner resets it the
        // shell would outlive the signal and `term_signal` would not match. The saved action is
        // put back right after the run, because later cases and tests share this process.
        sigaction(c.signal, &ignore, &saved);
        run_result r = run(shell, options);
        sigaction(c.signal, &saved, nullptr);
        EXPECT_EQ(r.out, "ready[x]") << name_of(c.mode);
        EXPECT_FALSE(r.exited) << describe(r);
        EXPECT_EQ(r.term_signal, c.signal) << name_of(c.mode) << ": " << describe(r);
        EXPECT_EQ(r.chunks_typed, 1u);
    }
}

TEST(Harness, StandardErrorAloneCanBeATerminal)
{
    // Input and output stay pipes; what goes to the terminal is collected unchanged.
    run_options options = script("[ -t 0 ] || echo in; [ -t 1 ] || echo out; [ -t 2 ] && "
                                 "(: </dev/tty) && printf 'err\\r\\n' >&2");
    options.error_terminal = true;
    run_result r = run(shell, options);
    EXPECT_EQ(r.out, "in\nout\n");
    EXPECT_EQ(printable(r.err), "err\\r\\n");
    EXPECT_TRUE(r.exited && r.exit_status == 0) << describe(r);
}

TEST(Harness, StalledOutputHoldsTheWriterBack)
{
    // 256 KiB do not fit the pipe: the writer finishes only after the stall.
    run_options options = script("head -c 262144 /dev/zero; date +%s%N >&2");
    options.output_stall = std::chrono::milliseconds(700);
    // The system clock is needed here, not the steady one: `date +%s%N` prints nanoseconds since
    // the Unix epoch, and the two times are subtracted below.
    auto start = std::chrono::system_clock::now();
    run_result r = run(shell, options);
    EXPECT_EQ(r.out.size(), 262144u);
    auto finished = std::chrono::system_clock::time_point(
        std::chrono::nanoseconds(std::strtoll(r.err.c_str(), nullptr, 10)));
    // The bound leaves 100 ms of slack below the stall of 700 ms. If `date` printed no number,
    // `strtoll` gives 0, the difference is far below zero and the check fails.
    EXPECT_GE(finished - start, std::chrono::milliseconds(600)) << r.err;
}

TEST(Harness, SignalAfterADelayAndAFileSizeLimit)
{
    // `exec` puts sleep in the shell's own process, so the signal ends the very process whose
    // `term_signal` is reported. Sleeping 20 seconds leaves the delay of 200 ms ample room.
    run_options timed = script("printf started; exec sleep 20");
    timed.signal = SIGTERM;
    timed.signal_delay = std::chrono::milliseconds(200);
    run_result r = run(shell, timed);
    EXPECT_EQ(r.out, "started");
    EXPECT_EQ(r.term_signal, SIGTERM) << describe(r);

    // With XFSZ ignored, a write past the limit fails with an error instead of killing head. Of
    // the 5000 bytes 4096 reach the file, the next write is refused, head exits with a failure and
    // the shell prints refused.
    run_options limited = script("trap '' XFSZ; head -c 5000 /dev/zero > big || echo refused");
    limited.file_size_limit = 4096;
    r = run(shell, limited);
    EXPECT_EQ(r.out, "refused\n");
    EXPECT_EQ(r.entries["big"].size, 4096);
}

TEST(Harness, ExitStatusAndStandardErrorKeptApart)
{
    for (console mode : {console::pipes, console::terminal}) {
        // Status 7 shows that the exact number comes through, not just success or failure. In
        // terminal mode too, standard error must stay out of the collected output.
        run_result r = run(shell, script("echo out; echo err >&2; exit 7", mode));
        EXPECT_EQ(r.out, "out\n") << name_of(mode);
        EXPECT_EQ(r.err, "err\n") << name_of(mode);
        EXPECT_TRUE(r.exited && r.exit_status == 7) << name_of(mode) << ": " << describe(r);
    }
}

TEST(Harness, WorkingDirectoryStartsWithTheGivenFilesAndReportsWhatIsLeft)
{
    // `ls -A` runs first, so it shows the directory as the program finds it: copy.txt is not there
    // yet, gone still is, and a hidden leftover of the runner would be listed too.
    run_options options = script("ls -A; cat in.txt > copy.txt; rm gone; pwd >&2");
    options.files = {
        {"in.txt", "data\r\n", 0444, false},
        {"gone", "x", 0644, false},
        {"sub", "", 0500, true},
    };
    run_result r = run(shell, options);
    ASSERT_TRUE(r.exited && r.exit_status == 0) << describe(r) << " " << r.err;
    EXPECT_EQ(r.out, "gone\nin.txt\nsub\n");
    EXPECT_EQ(r.err, r.directory + "\n");
    // Directories are not counted in `files`: in.txt and copy.txt make 2, while sub appears in
    // `entries` alone. The size is checked before the lookups below, because `operator[]` on a map
    // adds a missing key.
    EXPECT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files["copy.txt"], "data\r\n");
    EXPECT_EQ(r.files["in.txt"], "data\r\n");
    EXPECT_EQ(r.entries["in.txt"].mode, 0444u);
    // A shell creates files with mode 0666 less the umask, so 0644 means that the program ran with
    // umask 022.
    EXPECT_EQ(r.entries["copy.txt"].mode, 0644u);
    EXPECT_EQ(r.entries["copy.txt"].size, 6);
    EXPECT_TRUE(r.entries["sub"].directory);
    EXPECT_EQ(r.entries["sub"].mode, 0500u);
    // `count` is used because a lookup with `[]` would itself create the entry.
    EXPECT_EQ(r.entries.count("gone"), 0u);
    if (std::getenv("KEEP_E2E_DIRS") == nullptr) {
        EXPECT_FALSE(std::filesystem::exists(r.directory));
    }
}

TEST(Harness, StandardInputFromAFileOfTheWorkingDirectory)
{
    // `read` takes the first line and cat the rest, so both must share one position in the file.
    // An empty IFS and `-r` keep the line as it is apart from its newline, which is why the CR
    // shows inside the brackets.
    run_options options = script("IFS= read -r a; printf '[%s]' \"$a\"; cat");
    options.files = {{"typed", "l1\r\nl2\n", 0644, false}};
    options.stdin_file = "typed";
    run_result r = run(shell, options);
    EXPECT_EQ(printable(r.out), printable("[l1\r]l2\n"));
    EXPECT_TRUE(r.exited && r.exit_status == 0) << describe(r);
}

TEST(Harness, PiecesEachArriveInAReadOfTheirOwn)
{
    // dd counts short reads as "0+N records in".
    struct {
        std::size_t piece_size;
        const char* records;
    } cases[] = {{4, "0+3 records in\n"}, {0, "0+1 records in\n"}};
    for (const auto& c : cases) {
        run_options options;
        options.arguments = {"bs=100", "count=3"};
        options.input = {"abcdefghij"};
        options.piece_size = c.piece_size;
        options.end_input = true;
        run_result r = run("/bin/dd", options);
        EXPECT_EQ(r.out, "abcdefghij");
        EXPECT_NE(r.err.find(c.records), std::string::npos) << c.piece_size << ": " << r.err;
        EXPECT_TRUE(r.exited && r.exit_status == 0) << describe(r);
    }
}

TEST(Harness, StopsAProgramThatWantsMoreInputOrNeverEnds)
{
    // cat echoes its only line and waits for more, but there is no second chunk and no end of
    // input was asked for. The runner must notice this, set `input_starved` and kill the program
    // rather than wait on.
    run_options hungry;
    hungry.input = {"a\n"};
    run_result starved = run("/bin/cat", hungry);
    EXPECT_TRUE(starved.input_starved) << describe(starved);
    EXPECT_EQ(starved.out, "a\n");
    EXPECT_EQ(starved.term_signal, SIGKILL);

    // The child's own child must go too, or its open pipes would hold the run up.
    auto start = std::chrono::steady_clock::now();
    // The `echo` after sleep makes the shell run sleep as a child instead of replacing itself with
    // it, so two processes have to go.
    run_options endless = script("sleep 30; echo late");
    endless.timeout = std::chrono::milliseconds(200);
    run_result r = run(shell, endless);
    EXPECT_TRUE(r.timed_out) << describe(r);
    EXPECT_EQ(r.term_signal, SIGKILL);
    EXPECT_EQ(r.out, "");
    // Three seconds lie well above the timeout of 200 ms and far below the 30 seconds of the
    // sleep, so a run held up by the orphaned child fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(Harness, ProgramGetsOnlyAMinimalEnvironment)
{
    // Set in this process so that an inherited environment would show up in the output of env. It
    // is removed right after the run to keep it from later tests.
    setenv("E2E_PARENT_ONLY", "leaked", 1);
    run_options options;
    options.environment = {"EXTRA=1"};
    run_result r = run("/usr/bin/env", options);
    unsetenv("E2E_PARENT_ONLY");
    EXPECT_NE(r.out.find("LC_ALL=C\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("EXTRA=1\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("E2E_PARENT_ONLY"), std::string::npos) << r.out;
}

TEST(Harness, RunsAsAnUnprivilegedUser)
{
    if (const char* why = support::unprivileged_unavailable()) {
        GTEST_SKIP() << why;
    }
    // Permission bits do not stop root, so denied appears only if the user really changed. The
    // subshell lets `2>/dev/null` swallow the shell's own message about the refused redirection.
    // Creating new.txt shows that the working directory is writable for user 65534.
    run_options options = script("id -u; id -g; (echo x > ro.txt) 2>/dev/null || echo denied;"
                                 "echo y > new.txt");
    options.files = {{"ro.txt", "keep", 0444, false}};
    options.unprivileged = true;
    run_result r = run(shell, options);
    EXPECT_TRUE(r.ran_unprivileged);
    EXPECT_EQ(r.out, "65534\n65534\ndenied\n") << r.err;
    EXPECT_EQ(r.files["ro.txt"], "keep");
    EXPECT_EQ(r.files["new.txt"], "y\n");
}

TEST(Harness, ProgramThatCannotStartIsReported)
{
    // A program that cannot be started gives an exception, not a result, so a test cannot take it
    // for a program that ran and failed.
    EXPECT_THROW(run("/nonexistent/solar-angles", run_options{}), std::runtime_error);
}

TEST(Harness, PrintableSpellsOutControlBytes)
{
    // The length of 10 carries the string past its NUL. A backslash in the data is doubled, so a
    // real CR and the two characters backslash and r print differently.
    EXPECT_EQ(printable(std::string("a\r\n\tb\\\0\x1a\xff~", 10)),
              "a\\r\\n\\tb\\\\\\x00\\x1a\\xff~");
}

} // namespace
