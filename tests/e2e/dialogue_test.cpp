// Whole sessions of the program, over pipes and at a terminal.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// It must stay above `banner`, which copies it: objects of one source file are initialised in the
// order they are defined.
const std::string plus_line(67, '+');
// The console records shown before the first read, compared character for character. Spelling,
// tabs and trailing blanks are part of the expected output, so tidying them here makes the
// sessions fail.
const std::vector<std::string> banner = {
    plus_line,
    std::string(9, '\t'),
    "\t\t\tSOLAR ANGLES PROGRAM\t\t\t",
    "\t\t\t--------------------",
    " This program evaluates:   ",
    "1- Solar ray incident angle at any surface ",
    "2- Dayligth hours (day length)\t   ",
    "3- Zenith angle",
    "4- Ratio of radiation on tilted surface to that on horizonl plane",
    std::string(9, '\t'),
    " Designed by\t\t\t\t\t\t\t",
    "\t\t\t\t\t   \t\t\t\t",
    " Dr. VELKORANT \t\t\t\t\t\t",
    " The Brennholt University",
    plus_line,
    "",
    "Enter results file name ",
};
const std::vector<std::string> code_prompts = {
    "Enter the code of tracking axis",
    "ns- for tracking around north south axis",
    "ew- for tracking around east west axis",
    "fix- for fixed surface",
};
const std::string heading =
    "         slope        Theta        day hours        Zenith ang          Rb ";
// The first line of the results file, with its own CR LF. The tests find data by its length: a
// file with n records has header_record.size() + 95 * n bytes.
const std::string header_record = " Tracking latitude day no.  hour  slope  Azimuth  Theta  day "
                                  "length(hours) Zenith angle   Rb \r\n";

// One pass of the calculation loop: what is typed, and whether the code is accepted.
struct pass {
    std::string code;
    // Three or five values. The count, not the code, tells `build` whether the tilt and azimuth
    // prompts are expected.
    std::vector<std::string> numbers; // latitude, day, [tilt, azimuth,] time
    std::string answer;               // empty for a rejected code
    bool accepted = true;
};

struct session {
    std::vector<std::string> lines;   // typed, without line ends
    std::vector<std::string> records; // console records as shown; "*" marks a value line
};

// Derives both sides of a conversation from the same passes: what is typed and what the console
// must show. An accepted pass of three numbers adds 5 typed lines and 12 records; a rejected one
// adds 4 lines and 8 records.
session build(const std::string& file_name, const std::vector<pass>& passes)
{
    session s;
    s.records = banner;
    s.lines.push_back(file_name);
    // The program writes an empty record once it has the file name, before the first code prompt.
    s.records.push_back("");
    for (const pass& p : passes) {
        s.lines.push_back(p.code);
        s.records.insert(s.records.end(), code_prompts.begin(), code_prompts.end());
        bool fixed = p.numbers.size() == 5;
        std::vector<std::string_view> prompts = {"Enter latitude angle", "Enter number of day"};
        if (fixed)
            prompts.insert(prompts.end(), {"Enter surface tilt angle",
                                           "Enter surface azimuth angle: east -ve, west +ve"});
        prompts.push_back("Enter the time in 24 hours scale");
        for (std::size_t i = 0; i < prompts.size(); ++i) {
            s.records.emplace_back(prompts[i]);
            // `at` throws if a pass has fewer numbers than prompts, so a badly written case stops
            // here instead of typing the wrong lines.
            s.lines.push_back(p.numbers.at(i));
        }
        // A rejected code is reported only after its numbers are read, and no repeat question
        // follows: the next pass starts at the code prompt, so `answer` is not typed.
        if (!p.accepted) {
            s.records.push_back("WRONG CHOICE");
            continue;
        }
        // The "*" stands for the line of computed values, which `check_records` hands back to the
        // caller instead of comparing.
        s.records.insert(s.records.end(),
                         {heading, "*", "", "Do you want to repeat the calculations ?",
                          " print -y- for yes, -n- for no"});
        s.lines.push_back(p.answer);
    }
    return s;
}

// One chunk for each line, so that a count of chunks is also a count of typed lines; the interrupt
// test relies on that for `signal_after`.
std::vector<std::string> typed(const std::vector<std::string>& lines)
{
    std::vector<std::string> chunks;
    for (const auto& line : lines)
        chunks.push_back(line + "\n");
    return chunks;
}

// With `end_input` left false a session must end by its own answers; tests of what happens at the
// end of input pass true.
support::run_result run_session(const std::vector<std::string>& lines, support::console mode,
                                bool end_input = false)
{
    support::run_options options;
    options.mode = mode;
    options.input = typed(lines);
    options.end_input = end_input;
    return support::run(support::built_program("solar-angles"), options);
}

// Splits standard output into console records and checks them against the session;
// value lines are returned in order.
std::vector<std::string> check_records(const std::string& out, const session& s)
{
    std::vector<std::string> shown;
    std::size_t start = 0;
    // Each turn takes the text up to the next CR LF and moves `start` past it. For "a\r\nb\r\n"
    // this gives "a" and "b" and leaves `start` at 6, the full size; text after the last CR LF
    // would leave it short, which the next check reports.
    for (std::size_t at; (at = out.find("\r\n", start)) != std::string::npos; start = at + 2)
        shown.push_back(out.substr(start, at - start));
    EXPECT_EQ(start, out.size()) << "output does not end with CR LF";
    std::vector<std::string> values;
    EXPECT_EQ(shown.size(), s.records.size());
    // A wrong count has been reported without stopping, so the shorter length bounds the loop, and
    // the first record that differs is still shown.
    for (std::size_t i = 0; i < std::min(shown.size(), s.records.size()); ++i) {
        if (s.records[i] == "*")
            values.push_back(shown[i]);
        else
            EXPECT_EQ(support::printable(shown[i]), support::printable(s.records[i]))
                << "record " << i;
    }
    return values;
}

// `pattern` with '#' standing for any digit.
bool fits(std::string_view pattern, std::string_view text)
{
    // Lengths must agree first, which also keeps the indexing of both texts in range. The pattern
    // "6.##" fits "6.41", but neither "6.4 " nor "6.412".
    if (pattern.size() != text.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == '#' ? !digit : pattern[i] != text[i])
            return false;
    }
    return true;
}

// One pass for each accepted code: a fixed surface with all five numbers, then the two tracking
// axes with three. The latitude of -34 also brings out a field that is too narrow, as the file
// text below shows.
const std::vector<pass> worked = {
    {"fix", {"43", "44", "45", "15", "10.5"}, "y"},
    {"ns", {"40", "172", "9"}, "y"},
    {"ew", {"-34", "355", "15"}, "n"},
};
// Each record is 95 bytes with its CR LF. The latitude field is five characters wide: 40.00 fits,
// while -34.00 needs six and is shown as asterisks, as Fortran does with a number too wide for its
// field. The calculation still uses the real value.
const std::string worked_file = header_record + "  fix      43.00     44.    10.5   45.0    15.0   "
                                                " 35.2      10               60.6       1.66\r\n"
                                                "  ns       40.00    172.     9.0     .0      .0   "
                                                "  6.4      14               41.2       1.32\r\n"
                                                "  ew       *****    355.    15.0     .0      .0   "
                                                " 40.4      14               40.5       1.00\r\n";

TEST(Dialogue, WorkedSessionOverPipesAndAtATerminal)
{
    session s = build("results.txt", worked);
    std::string first_out;
    // Pipes come first and their output is kept; the terminal run must then match it, so the two
    // modes may not differ in what they print.
    for (auto mode : {support::console::pipes, support::console::terminal}) {
        auto result = run_session(s.lines, mode);
        ASSERT_TRUE(result.exited && result.exit_status == 0)
            << support::describe(result) << support::printable(result.err);
        EXPECT_EQ(result.err, "");
        auto values = check_records(result.out, s);
        ASSERT_EQ(values.size(), 3u);
        // Digits the worked table does not show are left open ('#').
        EXPECT_TRUE(
            fits("      45.000000       35.######          10       60.######        1.66####",
                 values[0]))
            << values[0];
        EXPECT_TRUE(
            fits("   0.000000E+00        6.######          14       41.######        1.32####",
                 values[1]))
            << values[1];
        EXPECT_EQ(support::printable(result.files["results.txt"]), support::printable(worked_file));
        if (first_out.empty())
            first_out = result.out;
        else
            EXPECT_EQ(support::printable(result.out), support::printable(first_out));
    }
}

TEST(Dialogue, SessionInThreeBytePiecesReadsWhatAFileReads)
{
    // The same long session from a file and through a pipe that delivers it three
    // bytes at a time, each piece in a read of its own.
    std::vector<pass> passes;
    // Twenty rounds of three passes make 60 calculations. Only the last pass of the last round
    // answers n; an earlier n would end the run with input left over.
    for (int i = 0; i < 20; ++i) {
        passes.push_back({"fix", {"43.5", "44", "45", "-15.25", "10.5"}, "y"});
        passes.push_back({"ns", {"-40.125", "172", "9.75"}, "y"});
        passes.push_back({"ew", {"12", "355", "15"}, i == 19 ? "n" : "y"});
    }
    session s = build("p.txt", passes);
    std::string typed_bytes;
    for (const auto& line : typed(s.lines))
        typed_bytes += line;

    support::run_options from_file;
    from_file.files = {{"input.txt", typed_bytes, 0644, false}};
    from_file.stdin_file = "input.txt";
    auto file_run = support::run(support::built_program("solar-angles"), from_file);

    support::run_options in_pieces;
    in_pieces.input = typed(s.lines);
    // With pieces this small a number such as -15.25 cannot arrive in one read, so the program has
    // to go on reading until it has the whole line.
    in_pieces.piece_size = 3;
    auto piece_run = support::run(support::built_program("solar-angles"), in_pieces);

    ASSERT_EQ(file_run.exit_status, 0) << support::describe(file_run) << file_run.err;
    ASSERT_EQ(piece_run.exit_status, 0) << support::describe(piece_run) << piece_run.err;
    // 60 records of 95 bytes make 5,700 bytes after the header. This fixed size is needed because
    // the next checks only compare the runs with each other, and two equally short files would
    // pass them.
    EXPECT_EQ(file_run.files["p.txt"].size(), header_record.size() + 60 * 95);
    EXPECT_EQ(piece_run.files["p.txt"], file_run.files["p.txt"]);
    EXPECT_EQ(piece_run.out, file_run.out);
    check_records(piece_run.out, s);
}

TEST(Dialogue, EveryPromptIsOnTheScreenBeforeTheProgramWaits)
{
    // The middle pass is rejected, so the prompts after WRONG CHOICE are covered too. The passes
    // type 7, 4 and 5 lines, which with the file name makes 17 waits.
    session s =
        build("results.txt",
              {worked[0], {"NS", {"1", "2", "3"}, "", false}, {"ew", {"10", "20", "12"}, "n"}});
    support::run_options options;
    options.mode = support::console::terminal;
    options.input = typed(s.lines);
    options.record_output_at_waits = true;
    auto result = support::run(support::built_program("solar-angles"), options);
    ASSERT_EQ(result.exit_status, 0) << support::describe(result);
    // One wait for each typed line. It is an ASSERT because the loop below indexes the recorded
    // waits by line number.
    ASSERT_EQ(result.output_at_waits.size(), s.lines.size());
    // Each wait follows a prompt and its line end; the next record starts right after.
    for (std::size_t k = 0; k < s.lines.size(); ++k) {
        // `output_at_waits[k]` is used as a length: the part of the output that had appeared when
        // the program stopped for line k.
        std::string seen = result.out.substr(0, result.output_at_waits[k]);
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen.substr(seen.size() - 2), "\r\n") << "wait " << k;
    }
    // At the first wait exactly the banner has appeared, its records joined by CR LF with one more
    // at the end. The empty record that follows the file name must not be there yet.
    EXPECT_EQ(result.out.substr(0, result.output_at_waits[0]), [&] {
        std::string bytes;
        for (std::size_t i = 0; i < banner.size(); ++i)
            bytes += (i ? "\r\n" : "") + banner[i];
        return bytes + "\r\n";
    }());
}

// A code must match exactly, apart from blanks after it: capitals, a blank in front, a full stop,
// a tab or further words are rejected. Two of the seven passes are accepted, so the file holds two
// records. The last answer, "yes", ends the run.
TEST(Dialogue, CodesAndAnswers)
{
    // Rejected codes ask the inputs all the same, write nothing to the file, and loop.
    session s = build("out.txt", {{"NS", {"40", "172", "9"}, "", false},
                                  {" ns", {"40", "172", "9"}, "", false},
                                  {"fix.", {"40", "172", "9"}, "", false},
                                  {"ns\t", {"40", "172", "9"}, "", false},
                                  {"ns      ", {"40", "172", "9"}, "y"},
                                  {"ns  that is long", {"40", "172", "9"}, "", false},
                                  {"ew", {"40", "172", "9"}, "yes"}});
    auto result = run_session(s.lines, support::console::pipes);
    EXPECT_EQ(result.exit_status, 0) << support::describe(result);
    check_records(result.out, s);
    const std::string record = "  ns       40.00    172.     9.0     .0      .0     6.4      14    "
                               "           41.2       1.32\r\n";
    EXPECT_EQ(result.files["out.txt"], header_record + record +
                                           "  ew       40.00    172.     9.0     .0      .0    "
                                           "40.4      14               41.2       1.01\r\n");
    // Only a lone lower-case y repeats.
    for (const std::string answer : {"Y", "n", "", " y", "yy"}) {
        // If one of these answers did repeat, the code prompts would come again and the record
        // count would no longer match.
        session one = build("one.txt", {{"ns", {"40", "172", "9"}, answer}});
        auto ended = run_session(one.lines, support::console::pipes);
        EXPECT_EQ(ended.exit_status, 0) << answer;
        check_records(ended.out, one);
        EXPECT_EQ(ended.files["one.txt"], header_record + record) << answer;
    }
}

// The second pass types no number at all: "," and "/" are null values in Fortran's list-directed
// input and leave the variable as it was. Two identical records show that the five inputs survived
// the first calculation unchanged.
TEST(Dialogue, NullValuesKeepWhatWasEntered)
{
    // A comma keeps the latitude; the tilt and azimuth keep the degrees typed before.
    session s = build("n.txt", {{"fix", {"43", "44", "45", "15", "10.5"}, "y"},
                                {"fix", {",", "/", ",", ",", ","}, "n"}});
    auto result = run_session(s.lines, support::console::pipes);
    EXPECT_EQ(result.exit_status, 0) << support::describe(result);
    check_records(result.out, s);
    const std::string record = "  fix      43.00     44.    10.5   45.0    15.0    35.2      10    "
                               "           60.6       1.66\r\n";
    EXPECT_EQ(result.files["n.txt"], header_record + record + record);
}

TEST(Dialogue, PolarDayAndNightAreResults)
{
    session s =
        build("p.txt", {{"ns", {"70", "172", "12"}, "y"}, {"ns", {"-70", "172", "12"}, "n"}});
    auto result = run_session(s.lines, support::console::pipes);
    EXPECT_EQ(result.exit_status, 0) << support::describe(result) << result.err;
    auto values = check_records(result.out, s);
    ASSERT_EQ(values.size(), 2u);
    // Columns 31 to 42 of a value line hold the day length: the slope field takes 15 characters
    // and the angle after it 16. On day 172 the sun does not set at latitude 70, giving 24, and
    // does not rise at -70, giving 0.
    EXPECT_EQ(values[0].substr(31, 12), "          24");
    EXPECT_EQ(values[1].substr(31, 12), "           0");
    auto file = result.files["p.txt"];
    // In a file record the day length ends at offset 62, so these three characters are a blank and
    // the number.
    EXPECT_EQ(file.substr(header_record.size() + 60, 3), " 24");
}

// The report's first line: CR LF, "run-time error ", the number and the statement.
std::string first_line(const std::string& err)
{
    // The search starts at 2 to step over the CR LF that opens the report; from 0 it would find
    // that one and return an empty line. Text without a second CR LF is returned whole.
    auto end = err.find("\r\n", 2);
    return end == std::string::npos ? err : err.substr(0, end + 2);
}

struct failure_case {
    std::string name;
    std::vector<std::string> lines; // typed after the file name
    std::string report_start;       // the report's first line, after its CR LF
    int records_kept;               // data records in the file
};

TEST(Dialogue, RunTimeErrorsEndTheRunAndKeepTheRecords)
{
    // A complete calculation that answers y, so one record is already in the file when the failing
    // input follows. Cases built on it expect `records_kept` to be 1; the others fail in their
    // first pass and expect 0.
    const std::vector<std::string> one = {"ns", "40", "172", "9", "y"};
    auto after_one = [&](std::vector<std::string> more) {
        std::vector<std::string> lines = one;
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    // The range cases differ by type: 1e400 is too large for a double, while 1e39 fits a double
    // but exceeds the largest float, about 3.4e38. The last two inputs are read without error and
    // fail later, in the calculation, so their reports name MATH instead of READ.
    const std::vector<failure_case> cases = {
        {"not a number", after_one({"ns", "abc"}), "run-time error F6103: READ(CON)", 1},
        {"trailing letters", {"ns", "12a"}, "run-time error F6103: READ(CON)", 0},
        {"beyond double", after_one({"ns", "1e400"}), "run-time error F6102: READ(CON)", 1},
        {"beyond single", {"ns", "1e39"}, "run-time error F6104: READ(CON)", 0},
        {"quoted", {"ns", "'45'"}, "run-time error F6504: READ(CON)", 0},
        {"parenthesised", {"ns", "(45)"}, "run-time error F6504: READ(CON)", 0},
        {"zero repeat", {"ns", "0*7"}, "run-time error F6502: READ(CON)", 0},
        {"two repeats", {"ns", "2*3*4"}, "run-time error F6503: READ(CON)", 0},
        {"bad repeat", {"ns", "x*4"}, "run-time error F6101: READ(CON)", 0},
        {"huge repeat", {"ns", "99999999999*4"}, "run-time error F6100: READ(CON)", 0},
        {"two radix signs", {"ns", "2#1#1*4"}, "run-time error F6302: READ(CON)", 0},
        {"bad radix", {"ns", "37#1*4"}, "run-time error F6303: READ(CON)", 0},
        {"huge angle", after_one({"ns", "1e21", "172", "9"}), "run-time error M6205: MATH", 1},
        {"huge time", after_one({"ns", "40", "172", "3e37"}), "run-time error M6104: MATH", 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = {"r.txt"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        auto result = run_session(lines, support::console::pipes);
        EXPECT_EQ(result.exit_status, 1) << c.name << ": " << support::describe(result);
        // The compared length is the opening CR LF, the expected text and the closing CR LF.
        // Including the last makes sure that the line ends there; whatever the report says after
        // it is left open.
        EXPECT_EQ(result.err.substr(0, 2 + c.report_start.size() + 2),
                  "\r\n" + c.report_start + "\r\n")
            << c.name << ": " << support::printable(result.err);
        std::string file = result.files["r.txt"];
        // With no record kept the file still holds its header, so the smallest size expected here
        // is that of the header alone.
        EXPECT_EQ(file.size(), header_record.size() + 95 * static_cast<std::size_t>(c.records_kept))
            << c.name;
    }
}

TEST(Dialogue, NumbersOfAnyLengthAreReadExactly)
{
    // 300 characters each: digits past the 24th only scale the value, or are ignored.
    const std::string zeros(297, '0');
    session shorter = build("n.txt", worked);
    // The long forms are equal in value to the worked session's numbers: the exponent with 295
    // zeros before its 1 makes 4.4e1, which is 44, and the others carry zeros before 40 or after
    // 15. The results must therefore be the worked ones.
    session longer =
        build("n.txt", {{"fix", {"43.", "4.4e" + zeros.substr(2) + "1", "45", "15", "10.5"}, "y"},
                        {"ns", {zeros + "40.", "172", "9"}, "y"},
                        {"ew", {"-34", "355", "15." + zeros}, "n"}});
    // Guards the test's own data: each typed line is either short or exactly 300 characters, so a
    // change to the zeros cannot quietly weaken the test.
    for (const auto& number : longer.lines)
        ASSERT_TRUE(number.size() < 10 || number.size() == 300) << number.size();
    auto expected = run_session(shorter.lines, support::console::pipes);
    auto result = run_session(longer.lines, support::console::pipes);
    EXPECT_EQ(result.exit_status, 0) << support::describe(result) << result.err;
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.files["n.txt"], worked_file);
}

TEST(Dialogue, EndOfInputAtAPrompt)
{
    for (auto mode : {support::console::pipes, support::console::terminal}) {
        // The input stops after the second code, so the read of the latitude meets the end. The
        // first calculation is complete by then, and its record must be in the file.
        auto result = run_session({"e.txt", "ns", "40", "172", "9", "y", "ew"}, mode, true);
        EXPECT_EQ(result.exit_status, 1) << support::describe(result);
        EXPECT_EQ(first_line(result.err), "\r\nrun-time error F6501: READ(CON)\r\n");
        EXPECT_EQ(result.files["e.txt"].size(), header_record.size() + 95);
        // At a terminal the read writes the prompt's line end and, never completing its
        // record, leaves it pending for termination too; through pipes only termination
        // writes it.
        std::string end = mode == support::console::terminal ? "Enter latitude angle\r\n\r\n"
                                                             : "Enter latitude angle\r\n";
        EXPECT_EQ(support::printable(result.out.substr(result.out.size() - end.size())),
                  support::printable(end));
    }
}

TEST(Dialogue, OverlongTerminalLineIsRefusedAndDiscarded)
{
    // 131 characters are refused; the second run types "ns" and 128 blanks, 130 in all, and is
    // accepted. Together they fix the limit from both sides.
    auto result = run_session({"l.txt", std::string(131, 'n')}, support::console::terminal);
    EXPECT_EQ(result.exit_status, 1) << support::describe(result);
    EXPECT_EQ(first_line(result.err), "\r\nrun-time error F6407: READ(CON)\r\n");
    auto accepted = run_session({"l.txt", "ns" + std::string(128, ' '), "40", "172", "9", "n"},
                                support::console::terminal);
    EXPECT_EQ(accepted.exit_status, 0) << support::describe(accepted) << accepted.err;
}

TEST(Dialogue, InterruptKeepsTheCompletedRecords)
{
    for (int sig : {SIGINT, SIGTERM}) {
        support::run_options options;
        options.input = typed({"i.txt", "ns", "40", "172", "9", "y", "ew", "40", "172", "9", "y"});
        options.signal = sig;
        // The eleven chunks above are two complete calculations, so the signal comes after the
        // last answer has been sent and both records are due in the file.
        options.signal_after = 11;
        auto result = support::run(support::built_program("solar-angles"), options);
        // The process must die of the signal itself, not exit with a status of its own, so that
        // whoever started it can tell that it was interrupted.
        EXPECT_EQ(result.term_signal, sig) << support::describe(result);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.files["i.txt"].size(), header_record.size() + 2 * 95);
    }
}

TEST(Dialogue, ClosedReaderOfTheConsoleStillGetsTheFileWritten)
{
    // The reader of standard output goes away after five bytes, long before the
    // 200 calculations have shown their results: the console writes fail quietly and
    // every calculation still reaches the results file.
    support::run_options options;
    // 199 calculations answer y and the last answers n, 200 in all. A pipeline's status is that of
    // its last command, here `head`, so the script exits with `PIPESTATUS[1]`, the status of the
    // program in the middle. That array is a bash feature, hence /bin/bash below.
    options.arguments = {
        "-c", "{ echo c.txt; for i in $(seq 199); do printf 'ns\\n40\\n172\\n9\\ny\\n'; done;"
              " printf 'ns\\n40\\n172\\n9\\nn\\n'; } | '" +
                  support::built_program("solar-angles") +
                  "' | head -c 5 >/dev/null; exit ${PIPESTATUS[1]}"};
    auto result = support::run("/bin/bash", options);
    EXPECT_EQ(result.exit_status, 0) << support::describe(result) << result.err;
    EXPECT_EQ(result.files["c.txt"].size(), header_record.size() + 200 * 95);
}

TEST(Dialogue, ResultsFileProblems)
{
    // Three different failures: a directory on the path that does not exist, a name that is itself
    // a directory, and a device that can be opened but has no room. The first two are reported by
    // OPEN, the last by WRITE.
    auto missing_dir = run_session({"nodir/x.txt"}, support::console::pipes);
    EXPECT_EQ(missing_dir.exit_status, 1);
    EXPECT_EQ(first_line(missing_dir.err), "\r\nrun-time error F6416: OPEN(nodir/x.txt)\r\n");

    support::run_options options;
    options.input = typed({"full", "ns", "40", "172", "9", "n"});
    // The final `true` makes this entry a directory, not a file.
    options.files = {{"full", "", 0755, true}};
    auto directory = support::run(support::built_program("solar-angles"), options);
    EXPECT_EQ(directory.exit_status, 1);
    EXPECT_EQ(first_line(directory.err), "\r\nrun-time error F6414: OPEN(full)\r\n");

    auto device_full =
        run_session({"/dev/full", "ns", "40", "172", "9", "n"}, support::console::pipes);
    EXPECT_EQ(device_full.exit_status, 1);
    EXPECT_EQ(first_line(device_full.err), "\r\nrun-time error F6422: WRITE(/dev/full)\r\n")
        << support::printable(device_full.err);
}

TEST(Dialogue, ANameHoldingAZeroByteIsRefused)
{
    // The part before the zero byte is no name the user gave: nothing is created, whether
    // the name is typed first or at the prompt that follows a blank one.
    const std::vector<std::vector<std::string>> sessions = {
        {std::string("nu\0l3.txt", 9)},
        {"", std::string("nu\0l3.txt", 9)},
    };
    for (const auto& lines : sessions) {
        // The length 9 is given with the name because a string built from the literal alone would
        // stop at the zero byte and hold only "nu".
        auto result = run_session(lines, support::console::pipes);
        EXPECT_EQ(result.exit_status, 1) << lines.size() << ": " << support::describe(result);
        EXPECT_EQ(first_line(result.err), "\r\nrun-time error F6412: OPEN(nu)\r\n")
            << support::printable(result.err);
        // The message is evaluated only when the check fails, so `begin()` is not dereferenced on
        // an empty set of entries.
        EXPECT_TRUE(result.entries.empty()) << result.entries.begin()->first;
    }
}

TEST(Dialogue, AResultsFileThatIsStandardOutputKeepsWhatItHeld)
{
    // As `solar-angles >> log` with the name of the log: the file is written where
    // standard output writes it, so the old lines, the console text and the records
    // all stay, none over another.
    const std::vector<std::string> calculation = {"ns", "40", "172", "9", "n"};
    std::vector<std::string> lines = {"r.txt"};
    lines.insert(lines.end(), calculation.begin(), calculation.end());
    // An ordinary run to a file of its own supplies the console text and the records that the
    // shared log must then contain.
    auto reference = run_session(lines, support::console::pipes);
    ASSERT_EQ(reference.exit_status, 0) << support::describe(reference);
    const std::string records = reference.files["r.txt"];
    ASSERT_EQ(records.size(), header_record.size() + 95);
    for (const std::string name : {"/dev/stdout", "log"}) {
        support::run_options options;
        // `exec` puts the program in the shell's place, with standard output opened for appending
        // to log. Both names in the loop then lead to that same file: one through the descriptor,
        // one by its path.
        options.arguments = {"-c", "exec \"$0\" >> log", support::built_program("solar-angles")};
        lines[0] = name;
        options.input = typed(lines);
        options.files = {{"log", "old line\n"}};
        auto result = support::run("/bin/sh", options);
        EXPECT_EQ(result.exit_status, 0) << name << ": " << support::describe(result);
        // Each record goes where it is written, at the start of a line.
        std::string expected = "old line\n" + reference.out;
        const std::string file_prompt = "Enter results file name \r\n";
        const std::string time_prompt = "Enter the time in 24 hours scale\r\n";
        // The data record goes in right after the time prompt, before the console shows the
        // results, and the header right after the file name prompt. `substr` drops the header from
        // the reference file, leaving the single data record.
        expected.insert(expected.find(time_prompt) + time_prompt.size(),
                        records.substr(header_record.size()));
        expected.insert(expected.find(file_prompt) + file_prompt.size(), header_record);
        EXPECT_EQ(support::printable(result.files["log"]), support::printable(expected)) << name;
    }
}

TEST(Dialogue, ReadOnlyResultsFileRefusesTheHeader)
{
    // Root may write to a file whatever its mode, so the 0444 below refuses nothing unless the
    // program runs without privileges. Where that cannot be arranged the test is skipped.
    if (const char* why = support::unprivileged_unavailable())
        GTEST_SKIP() << why;
    support::run_options options;
    options.input = typed({"old.txt"});
    options.files = {{"old.txt", "old contents\r\n", 0444, false}};
    options.unprivileged = true;
    auto result = support::run(support::built_program("solar-angles"), options);
    EXPECT_EQ(result.exit_status, 1) << support::describe(result);
    // The report names WRITE, not OPEN: a file that can only be read still opens, and the header
    // is the first thing refused.
    EXPECT_EQ(first_line(result.err), "\r\nrun-time error F6421: WRITE(old.txt)\r\n")
        << support::printable(result.err);
    // The old contents must be intact, so opening the file may not empty it before the write is
    // refused.
    EXPECT_EQ(result.files["old.txt"], "old contents\r\n");
}

} // namespace
