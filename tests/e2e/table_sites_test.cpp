// solar-table --sites and --threads: each site's rows as a run for that site alone writes
// them, beside its id; the same bytes on any number of threads; a sites file's faults.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string program = support::built_program("solar-table");

// Runs the program once with the given arguments. A non-empty `sites` is placed beside the run as
// sites.csv, the name callers must repeat in --sites. An empty one places no file, which is how a
// run for a single site is made.
support::run_result table(std::vector<std::string> arguments, const std::string& sites = "")
{
    support::run_options options;
    options.arguments = std::move(arguments);
    if (!sites.empty())
        options.files.push_back({"sites.csv", sites});
    return support::run(program, options);
}

// Two sites in zones of their own (one with daylight saving changing that day, one at
// UTC+13), one at a fixed offset with a surface of its own.
const std::string three_sites = "id,latitude,longitude,tz,utc_offset,tilt,azimuth,code\n"
                                "ams,52.37,4.9,Europe/Amsterdam,,,,\n"
                                "apia,-13.83,-171.76,Pacific/Apia,,30,,\n"
                                "fixed-5.5,28.6,77.2,,5.5,20,-15,fix\n";

// Only text closed by a newline counts as a line: "a\nb" gives just "a", and empty text gives no
// lines. A caller that compares lines therefore does not see an unfinished last one.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Splits at every comma and knows nothing of quotes, so it suits only rows whose values hold no
// comma. Empty fields are kept: "a,,b" gives three fields, and an empty line gives one empty
// field, so the result is never empty.
std::vector<std::string> split_line(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find(',', start)) != std::string::npos; start = end + 1)
        fields.push_back(line.substr(start, end - start));
    fields.push_back(line.substr(start));
    return fields;
}

// The expected table is assembled from one run per site without --sites, with the id added to each
// row by hand, then compared line by line with the single run over all the sites.
TEST(TableSites, EachSiteAsARunOfItsOwnWithItsId)
{
    // The range includes 25 October 2026, when Amsterdam's clocks go back and an hour of local
    // time occurs twice.
    const std::string days = "--dates=2026-10-24:2026-10-26";
    const std::string times = "--times=00:00..23:59/20m";
    // Each entry restates one row of three_sites as options, and a blank field there has no option
    // here. The entries must stay in the order of the file, because the expected rows are joined
    // in this order. The row's code "fix" has no counterpart: it must leave no mark on the output.
    struct site_case {
        std::vector<std::string> site;
        std::string id;
    } cases[] = {
        {{"-l", "52.37", "--longitude=4.9", "--tz=Europe/Amsterdam"}, "ams"},
        {{"-l", "-13.83", "--longitude=-171.76", "--tz=Pacific/Apia", "--tilt=30"}, "apia"},
        {{"-l", "28.6", "--longitude=77.2", "--utc-offset=5.5", "--tilt=20", "--azimuth=-15"},
         "fixed-5.5"},
    };
    const std::string& sites = three_sites;
    for (std::string format : {"csv", "json"}) {
        SCOPED_TRACE(format);
        auto all = table({"--sites=sites.csv", days, times, "-f", format, "--threads=3"}, sites);
        ASSERT_EQ(all.exit_status, 0) << all.err;
        std::vector<std::string> got = lines_of(all.out);
        std::vector<std::string> expected;
        for (const site_case& one : cases) {
            std::vector<std::string> arguments = one.site;
            arguments.insert(arguments.end(), {days, times, "-f", format});
            auto alone = table(arguments);
            ASSERT_EQ(alone.exit_status, 0) << alone.err;
            std::vector<std::string> lines = lines_of(alone.out);
            bool csv = format == "csv";
            // The header comes from the first site's run only, while nothing is expected yet. The
            // loop below starts at 1 for CSV, so the headers of the later runs are dropped.
            if (expected.empty() && csv)
                expected.push_back(lines[0] + ",id");
            // In CSV the id is one more field at the end. In JSON each line is an object, so its
            // closing brace is cut off and put back after the id: {"a":1} becomes
            // {"a":1,"id":"ams"}.
            for (std::size_t i = csv ? 1 : 0; i < lines.size(); ++i)
                expected.push_back(csv ? lines[i] + "," + one.id
                                       : lines[i].substr(0, lines[i].size() - 1) + ",\"id\":\"" +
                                             one.id + "\"}");
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(TableSites, ThreadsGiveTheSameBytes)
{
    // Forty sites spread over the globe: latitudes -80 to 76, longitudes -170 to 142, elevations 0
    // to 1950, and offsets that run from -11 to 13 and then start again at the 26th site.
    std::string sites = "id,latitude,longitude,elevation,utc_offset\n";
    for (int i = 0; i < 40; ++i)
        sites += "s" + std::to_string(i) + "," + std::to_string(-80 + 4 * i) + "," +
                 std::to_string(-170 + 8 * i) + "," + std::to_string(50 * i) + "," +
                 std::to_string(i % 25 - 11) + "\n";
    for (std::string format : {"csv", "json"}) {
        SCOPED_TRACE(format);
        std::vector<std::string> arguments = {"--sites=sites.csv",
                                              "--dates=2026-06-20:2026-06-22",
                                              "--times=00:00..23:00/1h",
                                              "-c",
                                              "all",
                                              "-f",
                                              format};
        // The thread count goes last so that back() can replace it below, leaving the two runs
        // otherwise identical.
        arguments.push_back("--threads=1");
        auto one = table(arguments, sites);
        arguments.back() = "--threads=8";
        auto eight = table(arguments, sites);
        ASSERT_EQ(one.exit_status, 0) << one.err;
        // 8640 rows, plus a header line in CSV only. The count guards against two outputs that
        // agree because both are short.
        EXPECT_EQ(lines_of(one.out).size(), 40u * 3 * 24 * 3 + (format == "csv" ? 1 : 0));
        EXPECT_EQ(one.out, eight.out);
    }
}

// Without the day's event columns the rows skip the events, and keep every other value.
TEST(TableSites, TheSunWithoutTheDaysEventsIsTheSame)
{
    // Amsterdam's clocks go forward on 29 March 2026, inside this range.
    std::vector<std::string> arguments = {"--sites=sites.csv",
                                          "--dates=2026-03-28:2026-03-30",
                                          "--times=00:00..23:59/10m",
                                          "-f",
                                          "csv",
                                          "-c",
                                          "all"};
    auto all = table(arguments, three_sites);
    ASSERT_EQ(all.exit_status, 0) << all.err;
    std::vector<std::string> lines = lines_of(all.out);
    ASSERT_FALSE(lines.empty());
    std::string header = lines[0];
    // The columns after sunset_time of the default set, but no event: each row's
    // timestamp, its sun, and its site.
    const std::vector<std::string> picked = {
        "timestamp", "zenith", "solar_azimuth", "incidence", "rb", "declination", "id"};
    // The joined names serve twice: as the value of --columns and as the header line expected
    // back.
    std::string columns;
    for (const std::string& name : picked)
        columns += (columns.empty() ? "" : ",") + name;
    arguments.push_back("--columns=" + columns);
    auto some = table(arguments, three_sites);
    ASSERT_EQ(some.exit_status, 0) << some.err;
    std::vector<std::string> names = split_line(header);
    std::vector<std::string> expected = {columns};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields = split_line(lines[i]);
        std::string line;
        for (const std::string& name : picked) {
            std::size_t at = std::find(names.begin(), names.end(), name) - names.begin();
            // A name missing from the header gives the index one past its end, so this stops the
            // test before a field that does not exist is read.
            ASSERT_LT(at, fields.size());
            line += (name == picked.front() ? "" : ",") + fields[at];
        }
        expected.push_back(line);
    }
    std::vector<std::string> got = lines_of(some.out);
    // Equal sizes are required first, since the loop indexes both lists. It then stops at the
    // first difference instead of reporting every row of a long table.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "line " << i + 1;
}

TEST(TableSites, FaultsNameTheLineAndWriteNothing)
{
    // These options are the same for every faulty file, so the file's text is all that differs
    // between the cases.
    const std::vector<std::string> times = {
        "--sites=sites.csv", "--date=2026-06-21", "--tz=UTC", "-t", "12:00", "-f", "csv"};
    struct fault {
        std::string file;
        std::string message;
    } faults[] = {
        {"latitude,longitude\n1,2\n", "sites.csv:1: the header needs id, latitude and longitude"},
        {"id,latitude,longitude,height\n", "sites.csv:1: unknown column \"height\""},
        {"id,latitude,longitude\n", "sites.csv: no sites after the header"},
        {"id,latitude,longitude\na,1,2\nb,1\n", "sites.csv:3: 2 fields where the header has 3"},
        {"id,latitude,longitude\na,95,2\n", "sites.csv:2: --latitude: "},
        {"id,latitude,longitude,tz\na,1,2,Mars/Olympus\n", "sites.csv:2: --tz: "},
        {"id,latitude,longitude,elevation\na,1,2,9500\n", "sites.csv:2: --elevation: "},
        {"id,latitude,longitude\n,1,2\n", "sites.csv:2: id: empty"},
        {"id,latitude,longitude\n\"a\",1,2\n", "sites.csv:2: id: "},
    };
    for (const fault& one : faults) {
        SCOPED_TRACE(one.file);
        auto r = table(times, one.file);
        EXPECT_EQ(r.exit_status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("solar-table: " + one.message), std::string::npos) << r.err;
    }
    // Here the sites file is sound and -f is left out: the default format is refused with --sites.
    auto records = table({"--sites=sites.csv", "--date=2026-06-21", "--tz=UTC", "-t", "12:00"},
                         "id,latitude,longitude\na,1,2\n");
    EXPECT_EQ(records.exit_status, 2);
    EXPECT_NE(records.err.find("-f csv or json"), std::string::npos) << records.err;
    auto threads = table({"--sites=sites.csv", "--date=2026-06-21", "--threads=0", "-f", "csv"},
                         "id,latitude,longitude\na,1,2\n");
    EXPECT_EQ(threads.exit_status, 2);
    EXPECT_NE(threads.err.find("--threads"), std::string::npos) << threads.err;
}

} // namespace
