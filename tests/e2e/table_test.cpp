// solar-table as people and scripts run it: its command line and messages, its records
// against the dialogue's results file, and what it leaves behind when it cannot finish.
// (Its charts: chart_test.cpp.)
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the built solar-table as a separate process and judges it by what a caller can observe:
// exit status or signal, the bytes on its two output streams and the files it leaves. Plain runs
// go through table(), while tests that need a pipe, a signal, a size limit or a terminal fill in
// support::run_options themselves. To check records, sets of inputs are typed into solar-angles by
// dialogue_file() and the two outputs are compared byte for byte. Other checks hand the table to
// Python scripts. The tests share constant strings and helpers but no changing state, so they can
// run in any order.
const std::string program = support::built_program("solar-table");
const std::string try_help = "Try 'solar-table --help'.\n";
const std::string csv_header = "code,latitude,day,time,tilt,azimuth\n";

// The files are starting files placed for the run, which the arguments can then name by relative
// path. What the run leaves comes back in the result's files, which is how the tests read a table
// written with -o.
support::run_result table(std::vector<std::string> arguments,
                          std::vector<support::starting_file> files = {})
{
    support::run_options options;
    options.arguments = std::move(arguments);
    options.files = std::move(files);
    return support::run(program, options);
}

// The shell's own lookup decides, so the answer follows the same PATH that the later shell
// commands use. The name goes into the command unquoted and must therefore be a plain command
// name.
bool have(const char* name)
{
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The search resumes one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa". The callers below count newlines, where this makes no difference.
std::size_t count_of(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

TEST(Table, HelpAndVersion)
{
    auto help = table({"--help"});
    EXPECT_EQ(help.exit_status, 0) << support::describe(help);
    EXPECT_EQ(help.err, "");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The same form with rfind and 0 is used for prefixes further down.
    EXPECT_EQ(help.out.rfind("Usage: solar-table [OPTION]...\n", 0), 0u) << help.out;
    for (const char* line :
         {"  -l, --latitude=DEG         site latitude, north positive; required\n",
          "  -d, --day=N                day of the year (a whole number), or\n",
          "      --dates=FROM:TO[:STEP] a range of dates, STEP in days (default 1); one of the "
          "four\n",
          "      --clock                the times given (-t, --times, the time column of -i) are "
          "local\n",
          "      --times=FROM:TO:STEP   a range of times; default 0:24:1\n",
          "  -c, --code=LIST            ns, ew, fix, track (single axis), dual (two axis), a\n",
          "                             of the options above: header line "
          "code,latitude,day,time,tilt,azimuth\n",
          "  -f, --format=FORMAT        records (default), csv, json or svg\n",
          "  -h, --help, --version\n"})
        EXPECT_NE(help.out.find(line), std::string::npos) << line;
    // The short form and an unambiguous beginning of the long one must give the same text as
    // --help. The opposite case, '--d', fits several options and is among the refusals below.
    EXPECT_EQ(table({"-h"}).out, help.out);
    EXPECT_EQ(table({"--he"}).out, help.out);
    auto version = table({"--version"});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.out, std::string("solar-table ") + SOLAR_VERSION + "\n");
}

// A usage error, from the command line or from a file it names (-i, --at), is one line
// on standard error with the hint, status 2, and writes nothing: neither standard output
// nor a new file, and a file it would replace is kept as it was.
TEST(Table, UsageErrorsWriteNothing)
{
    const std::string sets = csv_header + "fix,43,44,10.5,45,15\nns,95,1,1,,\n";
    struct refused {
        std::vector<std::string> arguments;
        std::string input; // standard input
        std::string message;
    };
    // The base for timestamp cases, with no offset from UTC on purpose. Used as it stands, it
    // tests the refusal of a time without an offset; the cases built by with() add --utc-offset so
    // that they get past that check to the error they are about.
    const std::vector<std::string> at = {"--at", "-", "-l", "43", "--longitude", "-89.4"};
    auto with = [&](std::vector<std::string> more) {
        auto all = at;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // Messages are compared in full, so a new column or a new option starting with --d changes the
    // lists expected here. For the row limit, 0:24:0.0001 is 240,001 times, and over 366 days that
    // makes 87,840,366 rows, well past 10,000,000.
    const refused cases[] = {
        {{"--bogus"}, "", "unknown option '--bogus'"},
        {{"-w", "-", "--sites", "sites.csv"}, "", "--weather and --sites cannot both be given"},
        {{"-d", "1"}, "", "--latitude is required"},
        {{"-l43"}, "", "--day, --days, --date or --dates is required"},
        {{"-l", "43", "-d", "1", "--days=1:2"}, "", "--day and --days cannot both be given"},
        {{"-l", "43", "-d", "1", "-t", "1.5+3"}, "", "--time: '1.5+3' is not a number"},
        {{"--latitude=-91", "-d1"}, "", "--latitude: '-91' is out of range (-90 to 90)"},
        {{"-l", "43", "--days", "1:366", "--times", "0:24:0.0001"},
         "",
         "--times: the table would have more than 10000000 rows"},
        {{"-l", "43", "-d", "1", "-t", "12", "-f", "svg"},
         "",
         "--format=svg: the chart needs exactly one of the day and the time to vary"},
        {{"-i", "sets.csv"}, "", "sets.csv:3: latitude: '95' is out of range (-90 to 90)"},
        {at, "2026-02-03T10:30\n",
         "standard input:1: '2026-02-03T10:30' has no offset from UTC "
         "(Z, +HH:MM), and no --utc-offset is given"},
        {with({"--utc-offset", "-6"}), "time\n2026-02-03T10:30\n2026-02-29T10:30\n",
         "standard input:3: '2026-02-29' is not a date: February 2026 has 28 days"},
        {with({"--utc-offset", "-6"}), "2026-02-03T10:30\n\n2026-02-03T11:30\n",
         "standard input:2: an empty line"},
        // No row draws no chart: an empty output would pass for one.
        {with({"--utc-offset", "-6", "-f", "svg"}), "",
         "standard input: no timestamp, so no chart to draw"},
        // A first line that may be meant for a timestamp is one, and refused when bad.
        {with({"--utc-offset", "-6"}), "20260203T0800\n",
         "standard input:1: '20260203T0800' is not a timestamp "
         "(YYYY-MM-DDTHH:MM[:SS[.fraction]][offset])"},
        {with({"--utc-offset", "-6"}), "+2026-02-03T08:00\n2026-02-03T09:00\n",
         "standard input:1: '+2026-02-03T08:00' is not a timestamp "
         "(YYYY-MM-DDTHH:MM[:SS[.fraction]][offset])"},
        {with({"--utc-offset", "-6"}), "10000-02-03T08:00,1\n",
         "standard input:1: '10000-02-03T08:00' is not a timestamp "
         "(YYYY-MM-DDTHH:MM[:SS[.fraction]][offset])"},
        // A line is bounded, also one that never ends.
        {{"--at", "/dev/zero", "-l", "43", "--longitude", "0", "--utc-offset", "0"},
         "",
         "/dev/zero:1: a line of more than 65536 bytes"},
        {with({"--utc-offset", "-6"}), "2026-02-03T10:30\nnoon\n",
         "standard input:2: 'noon' is not a timestamp (YYYY-MM-DDTHH:MM[:SS[.fraction]][offset])"},
        {{"-l", "43", "--date", "2026-02-29"},
         "",
         "--date: '2026-02-29' is not a date: February 2026 has 28 days"},
        {{"-l", "43", "-d", "1.5"}, "", "--day: '1.5' is not a whole number of days"},
        {{"-l", "43", "-d", "1", "--clock"}, "", "--clock needs --longitude and --utc-offset"},
        {{"-l", "43", "-d", "1", "-f", "csv", "--columns", "rb,altitude"},
         "",
         "--columns: 'altitude' is not a column; the columns are code,latitude,day,time,tilt,"
         "azimuth,declination,sunset_hour_angle,incidence,zenith,rb,day_length,date,clock_time,"
         "solar_time,equation_of_time,solar_altitude,solar_azimuth,sunrise,sunset,day_hours,"
         "sun_up,sun_on_surface,timestamp,solar_noon,sunrise_time,sunset_time,solar_noon_time,"
         "polar,position_time,ghi,dni,dhi,albedo,temp_air,pressure,dni_extra,airmass,"
         "poa_global,poa_direct,poa_sky_diffuse,poa_ground_diffuse,poa_isotropic,"
         "poa_circumsolar,poa_horizon,tracker_theta,surface_tilt,surface_azimuth,decomposed,"
         "shaded,id"},
        {{"-l", "43", "--d", "1"},
         "",
         "ambiguous option '--d': --day, --days, --date, --dates, --declination, --delta-t or "
         "--decompose"},
    };
    // Each case runs twice, once with an output file that exists and once with a new name. Two
    // files are put in place at the start, so a count of two afterwards shows that new.txt was not
    // created, and the text of keep.txt shows that it was not replaced or cut short.
    for (const auto& c : cases) {
        for (const char* target : {"keep.txt", "new.txt"}) {
            support::run_options options;
            options.arguments = c.arguments;
            options.arguments.insert(options.arguments.end(), {"-o", target});
            options.files = {{"keep.txt", "kept\n"}, {"sets.csv", sets}};
            options.input = {c.input};
            // Input is ended even for cases that supply none. The chart case without a timestamp
            // needs this, since an empty standard input that has ended is exactly what it tests.
            options.end_input = true;
            auto r = support::run(program, options);
            // The exit status means something only if the process ended by itself, so exited is
            // checked along with it. A crash must not pass for a refusal.
            EXPECT_TRUE(r.exited && r.exit_status == 2)
                << c.message << ": " << support::describe(r);
            EXPECT_EQ(r.err, "solar-table: " + c.message + "\n" + try_help);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.files.size(), 2u) << "a file was left: " << c.message;
            EXPECT_EQ(r.files["keep.txt"], "kept\n");
        }
    }
    // Nothing reaches standard output either, also when the bad set comes late.
    auto r = table({"-i", "sets.csv"}, {{"sets.csv", sets}});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.out, "");
}

// The typed lines of one calculation of the dialogue.
std::vector<std::string> dialogue_lines(const std::string& code, const std::string& latitude,
                                        const std::string& day, const std::string& time,
                                        const std::string& tilt, const std::string& azimuth)
{
    // For "fix" the dialogue takes tilt and azimuth before the time, and for the other codes it
    // does not take them at all. The set fix, 43, 1, 2.5, 45, -15.5 is thus typed as fix, 43, 1,
    // 45, -15.5, 2.5, while for ns the last two values are dropped, whatever they are.
    if (code == "fix")
        return {code, latitude, day, tilt, azimuth, time};
    return {code, latitude, day, time};
}

// The times FROM, FROM + STEP, ... TO as typed, all in tenths.
std::vector<std::string> tenths(int from, int to, int step)
{
    // Counting in whole tenths keeps rounding errors out of the typed text: 25 becomes "2.5" and
    // 50 becomes "5". TO is included only if a step lands on it, so 0 to 240 by 25 gives ten times
    // and ends at 22.5. FROM must not be negative and STEP must be above 0.
    std::vector<std::string> texts;
    for (int t = from; t <= to; t += step)
        texts.push_back(std::to_string(t / 10) + (t % 10 ? "." + std::to_string(t % 10) : ""));
    return texts;
}

// Runs the dialogue over the sets (code, latitude, day, time, tilt, azimuth) and returns
// its results file.
std::string dialogue_file(const std::vector<std::vector<std::string>>& sets)
{
    support::run_options options;
    // The first answer names the results file, and it has to be the name read back at the end of
    // this function.
    options.input.push_back("results.txt\n");
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const auto& s = sets[i];
        for (const auto& line : dialogue_lines(s[0], s[1], s[2], s[3], s[4], s[5]))
            options.input.push_back(line + "\n");
        // After each calculation the dialogue is told whether another follows. The last set must
        // answer "n"; a "y" there would leave it asking for a calculation that the input does not
        // hold. The sets must not be empty, or no "n" is sent.
        options.input.push_back(i + 1 == sets.size() ? "n\n" : "y\n");
    }
    options.all_input_at_once = true;
    options.end_input = true;
    auto r = support::run(support::built_program("solar-angles"), options);
    EXPECT_EQ(r.exit_status, 0) << support::describe(r) << r.err;
    return r.files["results.txt"];
}

// The order of the sets is part of the expected result, because whole files are compared. The
// loops must nest as the table does, by code, then day, then time. Three codes, five days and ten
// times make 150 sets.
TEST(Table, RecordsAreTheDialoguesResultsFile)
{
    // Every code, five days, times in steps of 2.5 hours; the codes outermost.
    std::vector<std::vector<std::string>> sets;
    for (const char* code : {"ns", "ew", "fix"})
        for (const char* day : {"1", "92", "183", "274", "365"})
            for (const auto& time : tenths(0, 240, 25))
                sets.push_back({code, "43", day, time, "45", "-15.5"});
    auto ranges = table({"-l", "43", "--days", "1:365:91", "--times", "0:24:2.5", "-c", "all",
                         "--tilt", "45", "--azimuth", "-15.5", "-o", "table.txt"});
    ASSERT_EQ(ranges.exit_status, 0) << support::describe(ranges) << ranges.err;
    std::string expected = dialogue_file(sets);
    // With 150 sets the file must have 151 lines of 95 bytes, 14,345 in all. This guards the
    // comparison that follows, which two empty results would also pass.
    EXPECT_EQ(expected.size(), 95u * (sets.size() + 1));
    EXPECT_EQ(ranges.files["table.txt"], expected);

    // A southern latitude (its field all asterisks), fractional times, and days given as
    // one value, on standard output ("-o -").
    sets.clear();
    // The steps must match the table's range: from 5.5 by 1.5 both stop at 17.5, since the next
    // time, 19, is past 18.5.
    for (const auto& time : tenths(55, 185, 15))
        sets.push_back({"ew", "-34", "355", time, "0", "0"});
    auto south =
        table({"-l", "-34", "-d", "355", "--times", "5.5:18.5:1.5", "-c", "ew", "-o", "-"});
    ASSERT_EQ(south.exit_status, 0) << south.err;
    EXPECT_EQ(south.out, dialogue_file(sets));
    // No file may appear, which shows that "-" was taken as standard output and not as a file
    // name.
    EXPECT_TRUE(south.files.empty());

    // CSV sets in any mix: a polar day, a tilt given for a tracking surface (which the
    // dialogue never asks for), quoted fields and CR LF line ends.
    sets = {{"fix", "70", "172", "0.5", "60", "-30"}, {"ns", "-12.25", "1", "23.75", "0", "0"},
            {"ew", "0", "80", "12", "0", "0"},        {"fix", "89.9", "355", "3", "180", "180"},
            {"ns", "70", "355", "12", "0", "0"},      {"fix", "-90", "366", "24", "0", "-180"}};
    // The rows stand in the same order as the sets above. The ns row gives a tilt of 45 and an
    // azimuth of 10 where its set has zeros; both are right, since dialogue_lines() drops these
    // values for ns. Several rows sit on the edge of a range, such as latitude -90, day 366, time
    // 24 and azimuth -180.
    std::string csv = "code,latitude,day,time,tilt,azimuth\r\n"
                      "fix,70,172,0.5,60,-30\r\n"
                      "\"ns\",-12.25,1,23.75,45,\"10\"\r\n"
                      "ew,0,80,12,,\r\n"
                      "fix,89.9,355,3,180,180\r\n"
                      "ns,70,355,12,,\r\n"
                      "fix,-90,366,24,0,-180\r\n";
    auto from_csv = table({"-i", "sets.csv", "-o", "table.txt"}, {{"sets.csv", csv}});
    ASSERT_EQ(from_csv.exit_status, 0) << from_csv.err;
    EXPECT_EQ(from_csv.files["table.txt"], dialogue_file(sets));
}

TEST(Table, CsvFromStandardInput)
{
    support::run_options options;
    options.arguments = {"-i", "-", "-f", "csv"};
    options.input = {csv_header, "fix,43,44,10.5,45,15\n", "ns,40,172,9,,\n"};
    options.end_input = true;
    auto r = support::run(program, options);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line))
        all.push_back(line);
    ASSERT_EQ(all.size(), 3u) << r.out;
    EXPECT_EQ(all[0], "code,latitude,day,time,tilt,azimuth,declination,sunset_hour_angle,"
                      "incidence,zenith,rb,day_length,date,clock_time,solar_time,"
                      "equation_of_time,solar_altitude,solar_azimuth,sunrise,sunset,day_hours,"
                      "sun_up,sun_on_surface,timestamp,solar_noon,sunrise_time,sunset_time,"
                      "solar_noon_time,polar");
    // An azimuth given as 15 is expected back as 15.000001, so the column shows the value after
    // the program's own conversion and not the text that was read. Comparing a prefix leaves the
    // later digits of the declination open.
    EXPECT_EQ(all[1].rfind("fix,43,44,10.5,45,15.000001,-13.94", 0), 0u) << all[1];
    // The tilt and azimuth left blank for ns come out as 0. In the check after this one, the
    // pattern spans four neighbouring columns: a day length of 14, an empty date, an empty clock
    // time and the solar time 9.
    EXPECT_EQ(all[2].rfind("ns,40,172,9,0,0,23.4", 0), 0u) << all[2];
    // The day length is the twelfth field; no date, no clock time.
    EXPECT_NE(all[2].find(",14,,,9,"), std::string::npos) << all[2];

    // The first set is valid again and the second is not, so the empty output shows that a good
    // row is held back until the rest of the input has been read.
    options.input = {csv_header, "ns,40,172,9,,\n", "ew,x,1,1,,\n"};
    r = support::run(program, options);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.err, "solar-table: standard input:3: latitude: 'x' is not a number\n" + try_help);
    EXPECT_EQ(r.out, "");
}

TEST(Table, OutputFileIsReplacedOnlyWhenComplete)
{
    // A write refused half way (the file size limit) and an interrupt half way, each with
    // an existing file: it stays as it was and no temporary file is left.
    support::run_options limited;
    // The default 25 times for 366 days and three codes make 27,450 records. At 95 bytes each that
    // is about 2.6 million bytes, so the limit of 200,000 is met in the middle of the table.
    limited.arguments = {"-l", "43", "--days", "1:366", "-c", "all", "-o", "keep.txt"};
    limited.files = {{"keep.txt", "kept\n"}};
    limited.file_size_limit = 200000;
    auto r = support::run(program, limited);
    // Passing a file size limit raises SIGXFSZ, whose default action ends the process. An exit
    // status of 1 with a message therefore requires that signal not to take effect, so that the
    // write itself fails and can be reported.
    EXPECT_EQ(r.exit_status, 1) << support::describe(r);
    EXPECT_EQ(r.err, "solar-table: keep.txt: File too large\n");
    // The entries of the directory are counted as well as the text of the file, because a leftover
    // temporary file under some other name would show up only there.
    EXPECT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.files["keep.txt"], "kept\n");

    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        support::run_options interrupted;
        // 24,001 times over 366 days are 8,784,366 rows for one code. That is below the limit of
        // 10,000,000, so the run is accepted, yet large enough that it should still be writing
        // when the signal comes after 300 ms. A much smaller table could finish first and replace
        // the file.
        interrupted.arguments = {"-l",      "43",         "--days", "1:366",
                                 "--times", "0:24:0.001", "-o",     "keep.txt"};
        interrupted.files = {{"keep.txt", "kept\n"}};
        interrupted.signal = signal;
        interrupted.signal_delay = std::chrono::milliseconds(300);
        r = support::run(program, interrupted);
        // The process must end by the signal itself and not with an exit status of its own. That
        // lets a calling shell or script see that the run was interrupted, and it has to hold even
        // though the temporary file is cleared away first.
        EXPECT_FALSE(r.exited) << support::describe(r);
        EXPECT_EQ(r.term_signal, signal);
        EXPECT_EQ(r.entries.size(), 1u) << "a temporary file was left";
        EXPECT_EQ(r.files["keep.txt"], "kept\n");
    }
}

TEST(Table, WriteFailuresAreReportedAndLeaveNoFile)
{
    // /dev/full accepts being opened and refuses the writes, so the error arises when data is
    // written out and not when the output is opened.
    auto device = table({"-l", "43", "-d", "1", "-o", "/dev/full"});
    EXPECT_EQ(device.exit_status, 1);
    EXPECT_EQ(device.err, "solar-table: /dev/full: No space left on device\n");

    support::run_options standard;
    // With sh -c, the word after the script becomes "$0", which passes the program's path without
    // quoting it inside the script. The exec makes the program take the shell's place, so the
    // status and messages are its own.
    standard.arguments = {"-c", "exec \"$0\" -l 43 -d 1 >/dev/full", program};
    auto r = support::run("/bin/sh", standard);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "solar-table: standard output: No space left on device\n");

    // Root is not held back by file modes, so the remaining cases need a run without privileges.
    // Skipping returns from the test here; the device checks above have been made by then.
    if (const char* why = support::unprivileged_unavailable())
        GTEST_SKIP() << why;
    support::run_options denied;
    denied.unprivileged = true;
    denied.arguments = {"-l", "43", "-d", "1", "-o", "locked/table.txt"};
    denied.files = {{"locked", "", 0555, true}};
    r = support::run(program, denied);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "solar-table: locked/table.txt: Permission denied\n");
    // Replacing a file by renaming needs write permission on the directory, not on the file, so a
    // rename alone could get past the mode 0444. This case requires a read-only file to be
    // respected all the same.
    denied.arguments = {"-l", "43", "-d", "1", "-o", "read-only.txt"};
    denied.files = {{"read-only.txt", "kept\n", 0444}};
    r = support::run(program, denied);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "solar-table: read-only.txt: Permission denied\n");
    EXPECT_EQ(r.files["read-only.txt"], "kept\n");
    EXPECT_EQ(r.entries.size(), 1u);
}

TEST(Table, ClosedReaderOfStandardOutputEndsTheRunQuietly)
{
    // Bash is needed for PIPESTATUS, which holds the status of the program; the pipeline's own
    // status would be that of head. A program killed by SIGPIPE would show as 141, so the 0
    // expected here means that it noticed the closed pipe and ended normally. The 9,150 rows of 29
    // columns come to more than 265,000 bytes, too many for a default Linux pipe to absorb after
    // head has left.
    support::run_options options;
    options.arguments = {"-c",
                         "\"$0\" -l 43 --days 1:366 -f csv 2>err.txt | head -n 3 >head.txt; "
                         "echo \"${PIPESTATUS[0]}\" >status.txt",
                         program};
    auto r = support::run("/bin/bash", options);
    ASSERT_EQ(r.exit_status, 0) << support::describe(r);
    EXPECT_EQ(r.files["status.txt"], "0\n");
    EXPECT_EQ(r.files["err.txt"], "");
    EXPECT_EQ(count_of(r.files["head.txt"], "\n"), 3u);
}

TEST(Table, ProgressLineOnATerminalWhileTheTableIsSlow)
{
    // Standard output is held for a while, so the 70,638-row table takes over a second.
    for (bool terminal : {true, false}) {
        support::run_options options;
        // A step of 0.125 gives 193 times a day, and 366 days of them give the 70,638 rows that
        // the progress text must name. The output has one line more, the header.
        options.arguments = {"-l", "43", "--days", "1:366", "--times", "0:24:0.125", "-f", "csv"};
        options.error_terminal = terminal;
        options.output_stall = std::chrono::milliseconds(1500);
        auto r = support::run(program, options);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(count_of(r.out, "\n"), 366u * 193u + 1u);
        // Progress belongs on standard error and must not get mixed into the CSV, even when a
        // terminal is attached. Without a terminal it is left out entirely.
        EXPECT_EQ(r.out.find("rows"), std::string::npos);
        if (!terminal) {
            EXPECT_EQ(r.err, "");
            continue;
        }
        // Lines such as "\rsolar-table: 8192 of 70638 rows", each over the last, and a
        // clean line at the end.
        const std::string line_start = "\rsolar-table: ";
        EXPECT_EQ(r.err.rfind(line_start, 0), 0u) << support::printable(r.err);
        EXPECT_NE(r.err.find(" of 70638 rows"), std::string::npos) << support::printable(r.err);
        // The last progress text runs from its carriage return to the next one, and its width is
        // the number of characters between them. "solar-table: 8192 of 70638 rows" is 31 wide, so
        // the output would have to end with a carriage return, 31 spaces and another carriage
        // return, which blanks the line.
        std::size_t last = r.err.rfind(line_start);
        std::size_t width = r.err.find('\r', last + 1) - last - 1;
        EXPECT_EQ(r.err.substr(r.err.find('\r', last + 1)), "\r" + std::string(width, ' ') + "\r")
            << support::printable(r.err);
    }
}

// The fields of a CSV line without quotes.
std::vector<std::string> split_fields(const std::string& line)
{
    // Empty fields are kept, also at the end: "a,,b," gives four fields, and an empty line gives
    // one. Tests that pick a column by number rely on this.
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        // At the last field no comma is found, and the length passed to substr is then larger than
        // what remains. substr stops at the end of the text, so no special case is needed.
        std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(Table, ClockTimeRecordsAreTheDialoguesRecordsOfTheSolarTimeTyped)
{
    // Each site's clock time becomes a solar time; its shortest text typed into the
    // dialogue gives the same record, byte for byte.
    struct site {
        // The code, latitude and day repeat what the arguments say, because the dialogue has to be
        // told them separately. It takes a day number and no date: 3 February is day 34, and 31
        // December 2024, in a leap year, is day 366.
        std::vector<std::string> arguments;
        std::string code, latitude, day;
    };
    const site sites[] = {
        {{"-l", "43.07", "--longitude=-89.4", "--utc-offset=-6", "--date=2026-02-03", "-c", "fix",
          "--tilt", "45", "--azimuth", "15", "--times", "6:18:0.75"},
         "fix",
         "43.07",
         "34"},
        {{"-l", "-33.87", "--longitude", "151.21", "--utc-offset", "10", "--date", "2024-12-31",
          "-c", "ns", "--times", "5:20:1.25"},
         "ns",
         "-33.87",
         "366"},
        {{"-l", "28.61", "--longitude", "77.21", "--utc-offset", "5.5", "-d", "79", "-c", "ew",
          "--times", "0:24:2.5"},
         "ew",
         "28.61",
         "79"},
    };
    for (const auto& s : sites) {
        SCOPED_TRACE(s.latitude);
        auto arguments = s.arguments;
        // The dialogue's geometry: the textbook sun.
        arguments.insert(arguments.end(),
                         {"--clock", "--position=textbook", "-f", "csv", "--columns=solar_time"});
        // The first run yields the solar times as text and the second, below, yields the records.
        // Both must use the same clock and position options, or the times typed into the dialogue
        // would not be those behind the records.
        auto csv = table(arguments);
        ASSERT_EQ(csv.exit_status, 0) << csv.err;
        std::vector<std::vector<std::string>> sets;
        auto solar_times = lines_of(csv.out);
        // More than two lines means a header and at least two rows, so the comparison cannot pass
        // on an empty table.
        ASSERT_GT(solar_times.size(), 2u);
        for (std::size_t i = 1; i < solar_times.size(); ++i)
            sets.push_back({s.code, s.latitude, s.day, solar_times[i], "45", "15"});
        // The arguments start again from the site's own, which drops the CSV format and the single
        // column chosen for the first run.
        arguments = s.arguments;
        arguments.insert(arguments.end(), {"--clock", "--position=textbook", "-o", "table.txt"});
        auto records = table(arguments);
        ASSERT_EQ(records.exit_status, 0) << records.err;
        EXPECT_EQ(records.files["table.txt"], dialogue_file(sets));
    }

    // Spencer's declination: the same layout, its own declination (not the dialogue's).
    auto cooper = table({"-l", "43", "-d", "80", "-t", "10"});
    auto spencer = table({"-l", "43", "-d", "80", "-t", "10", "--declination=spencer"});
    ASSERT_EQ(spencer.exit_status, 0) << spencer.err;
    // The records have a fixed width, so another declination must leave the size as it was. The
    // difference in content then shows that the option took effect.
    EXPECT_EQ(spencer.out.size(), cooper.out.size());
    EXPECT_NE(spencer.out, cooper.out);
}

TEST(Table, TimestampsOfAWeatherFile)
{
    // A weather file's first column, header and all, in each offset form; rows for
    // each code, the timestamp written back with its offset.
    const std::string weather = "\xEF\xBB\xBFtime,temperature,ghi\r\n"
                                "2026-02-03T10:30,1.5,300\r\n"
                                "2026-02-03 10:30:00Z,1.5,300\r\n"
                                "\"2026-02-03T10:30+05:30\",1.5,300\r\n"
                                "2026-02-03T10:30-0600,1.5,300\r\n"
                                "2026-02-03T10:30-06,1.5,300\r\n"
                                "2024-12-31T23:59:59.5,1.5,300\r\n";
    auto r = table({"--at", "weather.csv", "-l", "43.07", "--longitude", "-89.4", "--utc-offset",
                    "-6", "-c", "ns,fix", "--position=textbook", "-f", "csv", "--columns",
                    "code,date,day,timestamp,clock_time,solar_time,equation_of_time"},
                   {{"weather.csv", weather}});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 13u) << r.out;
    EXPECT_EQ(lines[0], "code,date,day,timestamp,clock_time,solar_time,equation_of_time");
    const char* const stamps[] = {"2026-02-03T10:30:00-06:00", "2026-02-03T10:30:00+00:00",
                                  "2026-02-03T10:30:00+05:30", "2026-02-03T10:30:00-06:00",
                                  "2026-02-03T10:30:00-06:00", "2024-12-31T23:59:59.5-06:00"};
    // Six timestamps for two codes give twelve rows after the header, the first six for ns and the
    // rest for fix. Taking (i - 1) % 6 finds the timestamp of a row: row 12 gives index 5, the
    // last of them, which falls on day 366.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        auto f = split_fields(lines[i]);
        ASSERT_EQ(f.size(), 7u) << lines[i];
        EXPECT_EQ(f[0], i <= 6 ? "ns" : "fix");
        EXPECT_EQ(f[3], stamps[(i - 1) % 6]);
        // The date is that of the timestamp in its own offset; it is not moved to the clock of the
        // site.
        EXPECT_EQ(f[1], f[3].substr(0, 10));
        EXPECT_EQ(f[2], (i - 1) % 6 == 5 ? "366" : "34");
    }
    // The same clock time in another offset is another solar time: 10:30 UTC is
    // 6 hours earlier than 10:30 at UTC-6.
    double at_site = std::stod(split_fields(lines[1])[5]);
    double at_utc = std::stod(split_fields(lines[2])[5]);
    EXPECT_NEAR(at_site - at_utc, 6.0, 1e-5);
    // Rows 1, 4 and 5 are the same instant written with no offset, with -0600 and with -06. The
    // first takes its offset from --utc-offset, so their solar times must be the same text.
    EXPECT_EQ(split_fields(lines[1])[5], split_fields(lines[4])[5]);
    EXPECT_EQ(split_fields(lines[4])[5], split_fields(lines[5])[5]);

    // From a pipe, which cannot be read again, the same rows for each code.
    support::run_options piped;
    piped.arguments = {"--at",
                       "-",
                       "-l",
                       "43.07",
                       "--longitude",
                       "-89.4",
                       "--utc-offset",
                       "-6",
                       "-c",
                       "ns,fix",
                       "--position=textbook",
                       "-f",
                       "csv",
                       "--columns",
                       "code,date,day,timestamp,clock_time,solar_time,equation_of_time"};
    piped.input = {weather};
    piped.end_input = true;
    auto p = support::run(program, piped);
    EXPECT_EQ(p.exit_status, 0) << p.err;
    EXPECT_EQ(p.out, r.out);
}

TEST(Table, TimestampsFirstLinesAndFractionsWrittenWithAComma)
{
    // The first line is a header only when it cannot be a timestamp, and a note says
    // so (a file of one timestamp gives its row); a comma after the seconds starts their fraction
    // (ISO 8601) unless a header of several fields shows that it parts the fields.
    struct read {
        std::string input;
        std::string times; // the clock_time column
        std::string note;
    };
    const std::string note = "solar-table: note: standard input:1: 'time' is no timestamp: the "
                             "line is taken for a header and skipped\n";
    // Half a second is 0.000139 hours, so 10:30:00,5 reads as 10.500139 when the comma starts a
    // fraction. Under the header "time,ghi" the same text is a time followed by a field holding 5,
    // and gives 10.5. Under "time" alone the comma is a fraction again, and a quoted timestamp
    // keeps its comma even with another field after it.
    const read cases[] = {
        {"2026-02-03T10:30Z", "10.5\n", ""},
        {"2026-02-03T10:30:00,5Z\n2026-02-03T10:30:36.5Z\n", "10.500139\n10.5101385\n", ""},
        {"time\n2026-02-03T10:30:00,5\n\"2026-02-03T10:30:00,5\",7\n", "10.500139\n10.500139\n",
         note},
        {"time,ghi\n2026-02-03T10:30:00,5\n2026-02-03T10:30:00.5,5\n", "10.5\n10.500139\n", note},
    };
    for (const read& c : cases) {
        SCOPED_TRACE(support::printable(c.input));
        support::run_options options;
        options.arguments = {"--at",         "-",  "-l", "43",  "--longitude", "0",
                             "--utc-offset", "-6", "-f", "csv", "--columns",   "clock_time"};
        options.input = {c.input};
        options.end_input = true;
        // The note goes to standard error but is no failure: the status stays 0 and the rows are
        // complete.
        auto r = support::run(program, options);
        EXPECT_EQ(r.exit_status, 0) << support::describe(r);
        EXPECT_EQ(r.out, "clock_time\n" + c.times);
        EXPECT_EQ(r.err, c.note);
    }
}

TEST(Table, TimestampsCountForEveryCodeTowardsTheRowLimit)
{
    // 3,333,334 timestamps for three codes make 10,000,002 rows: refused at the line
    // past the limit, before anything is written.
    support::run_options options;
    // One timestamp fewer would make 9,999,999 rows and be accepted, so the line number in the
    // message pins the limit exactly. The program is last in the pipeline, so the shell's status
    // is its own.
    options.arguments = {
        "-c", "yes 2026-06-21T12:00Z | head -n 3333334 | \"$0\" -l 43 --longitude 0 -c all --at -",
        program};
    auto r = support::run("/bin/sh", options);
    EXPECT_EQ(r.exit_status, 2) << support::describe(r);
    EXPECT_EQ(r.err, "solar-table: standard input:3333334: more than 10000000 rows (3 codes for "
                     "each timestamp)\n" +
                         try_help);
    EXPECT_EQ(r.out, "");
}

// Runs `script` by python3 on the table the arguments make, in a shell; skips where
// python3 is missing.
support::run_result python_on_table(const std::vector<std::string>& arguments,
                                    const std::string& script)
{
    // The program's path is "$0" and the arguments are "$@", so values with spaces or signs pass
    // through unchanged. Python runs only if the table was made, and a failed assert in the script
    // gives a status other than 0 with the reason on standard error. The scripts must open
    // table.out, and callers check for python3 beforehand.
    support::run_options options;
    options.arguments = {"-c", "\"$0\" \"$@\" -o table.out && python3 check.py", program};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.files = {{"check.py", script}};
    return support::run("/bin/sh", options);
}

TEST(Table, CsvAndJsonLinesReadByPythonsOwnModules)
{
    if (!have("python3"))
        GTEST_SKIP() << "python3 is needed to read the CSV and JSON forms";
    // The dates cross the end of a leap year, so the day number goes from 366 back to 1. Three
    // days, five times and three codes make the 45 rows that both scripts expect. Hour 24 is among
    // the times, and its row must still carry the date of the day it closes.
    const std::vector<std::string> day = {
        "-l",           "43.07",     "--longitude", "-89.4",
        "--utc-offset", "-6",        "--dates",     "2024-12-30:2025-01-01",
        "--times",      "0:24:6",    "--clock",     "-c",
        "all",          "--tilt",    "30",          "--azimuth-origin",
        "north",        "--azimuth", "195"};
    // The CSV: 29 columns, a header, every value readable as what it is.
    auto csv_args = day;
    csv_args.insert(csv_args.end(), {"-f", "csv"});
    // The script checks columns against each other more than against fixed numbers: day_hours is
    // sunset less sunrise, altitude and zenith add up to 90, and sun_up follows from the zenith. A
    // column that is shifted or wrongly named would break one of these.
    auto r = python_on_table(csv_args, R"(
import csv
rows = list(csv.DictReader(open("table.out", newline="")))
assert len(rows) == 3 * 3 * 5, len(rows)
assert len(rows[0]) == 29
for row in rows:
    assert row["date"] in ("2024-12-30", "2024-12-31", "2025-01-01"), row
    assert row["timestamp"].startswith(row["date"] + "T") and row["timestamp"].endswith("-06:00")
    assert float(row["sunset"]) > float(row["sunrise"])
    assert abs(float(row["day_hours"]) - (float(row["sunset"]) - float(row["sunrise"]))) < 1e-4
    assert abs(float(row["solar_altitude"]) + float(row["zenith"]) - 90) < 1e-4
    assert 0 <= float(row["solar_azimuth"]) < 360
    assert row["sun_up"] == ("1" if float(row["zenith"]) < 90 else "0")
    if row["code"] == "fix":
        assert abs(float(row["azimuth"]) - 195) < 1e-4, row["azimuth"]
print("ok", rows[-1]["day"])
)");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // The number printed is the day of the last row, 1 January 2025, which confirms both the order
    // of the rows and the restart of the count.
    EXPECT_EQ(r.out, "ok 1\n");

    // JSON Lines: each line a JSON object, keys in the order asked for, empty values null.
    auto json_args = day;
    json_args.insert(json_args.end(), {"-f", "json"});
    // Each line goes through json.tool as well as json.loads, so it must stand as a complete JSON
    // document by itself. Numbers have to arrive as numbers and not as quoted text.
    r = python_on_table(json_args, R"(
import json, subprocess
lines = open("table.out").read().splitlines()
assert len(lines) == 45
for line in lines:
    subprocess.run(["python3", "-m", "json.tool"], input=line, text=True, check=True,
                   stdout=subprocess.DEVNULL)
    row = json.loads(line)
    assert list(row)[:3] == ["code", "latitude", "day"], list(row)
    assert isinstance(row["code"], str) and isinstance(row["rb"], (int, float))
    assert isinstance(row["timestamp"], str)
print("ok", len(lines))
)");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "ok 45\n");

    // At latitude 70 on day 172 the sun does not set, so sunrise and sunset are null while
    // day_hours is 24. Without --clock there is no date or timestamp either. A table of one row is
    // a single object, which is why the script can parse the whole file at once.
    r = python_on_table({"-l", "70", "-d", "172", "-t", "12", "-f", "json"}, R"(
import json
row = json.loads(open("table.out").read())
assert row["date"] is None and row["clock_time"] is None and row["timestamp"] is None
assert row["sunrise"] is None and row["sunset"] is None and row["day_hours"] == 24
print("ok")
)");
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "ok\n");
}

TEST(Table, PandasReadsTheJsonLines)
{
    // The import is tried in a real interpreter, since finding python3 says nothing about its
    // modules. The test for python3 comes first and spares that attempt where there is no
    // interpreter.
    if (!have("python3") || std::system("python3 -c 'import pandas' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pandas is not installed: the JSON Lines are read by Python's json "
                        "module only (CsvAndJsonLinesReadByPythonsOwnModules)";
    auto r = python_on_table({"-l", "43", "--date", "2026-06-21", "--times", "0:24:1", "--clock",
                              "--longitude", "-105", "--utc-offset", "-7", "-f", "json"},
                             R"(
import pandas
frame = pandas.read_json("table.out", lines=True)
assert len(frame) == 25 and list(frame.columns)[0] == "code"
print("ok")
)");
    // The script wants 25 rows, one for each hour from 0 to 24 with both ends included, and the
    // code as the first column, so pandas must keep the order of the keys.
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out, "ok\n");
}

} // namespace
