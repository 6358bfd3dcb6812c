// solar-table's charts as a drawing program sees them: every kind well-formed
// (xmllint), rendered (rsvg-convert) at its size, with a title and a description; the
// same bytes from the same command; and the refusals of what a chart cannot show.
#include "support/process.hpp"
#include "table/svg_reading.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The path is worked out once, when the test binary starts. Most tests run it directly; the
// rendering test hands it to a shell as `$0`.
const std::string program = support::built_program("solar-table");

// `command -v` exits with 0 only when the shell can find the name, and its output is thrown away
// so that nothing mixes with the test log. The name goes into the shell text unquoted, so it must
// be a plain program name.
bool have(const char* name)
{
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A PNG's width and height, from its header chunk.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& png)
{
    // Reads four bytes, most significant first: 00 00 03 E8 gives 0x3E8, which is 1000. The cast
    // to unsigned char matters where char is signed: a byte such as E8 would otherwise widen to a
    // negative number and set all the higher bits.
    auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(png[at + i]);
        return value;
    };
    // A PNG opens with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type,
    // so the width starts at byte 16 and the height at byte 20. The string must hold at least 24
    // bytes, which is not checked here.
    return {word(16), word(20)};
}

// The times spread over two dates, and the chart expected from them is the year kind. The first
// line is no timestamp, which brings out the note on standard error that the test below compares
// word for word.
const std::string weather = "time,temperature\n"
                            "2026-02-03 06:00,-8.0\n2026-02-03 09:00,-6.1\n"
                            "2026-02-03 12:00,0.5\n2026-02-03 15:00,-1.0\n"
                            "2026-02-03 18:00,-3.2\n2026-02-04 09:00,-5.0\n"
                            "2026-02-04 12:00,1.5\n";

// Day 44 stays the same in these rows while the time varies, so they make a day chart, and asking
// for a year chart of them is refused. The ns rows leave tilt and azimuth empty.
const std::string sets = "code,latitude,day,time,tilt,azimuth\n"
                         "fix,43,44,8,45,15\nfix,43,44,10,45,15\nfix,43,44,12,45,15\n"
                         "fix,43,44,14,45,15\nns,43,44,9,,\nns,43,44,11,,\nns,43,44,13,,\n";

TEST(Chart, EveryKindIsWellFormedAndRendersAtItsSize)
{
    // One absent tool skips the whole test, since the shell command below needs both. The skip
    // returns from the test at the first tool not found.
    for (const auto& [tool, package] :
         {std::pair{"xmllint", "libxml2-utils"}, std::pair{"rsvg-convert", "librsvg2-bin"}})
        if (!have(tool))
            GTEST_SKIP() << tool << " is not installed (Debian package " << package
                         << "): the charts are checked with xmllint and rsvg-convert";
    struct drawn {
        std::vector<std::string> arguments;
        const char* kind;
        std::uint32_t width, height;
    };
    // Cases without `--size` expect the default canvas: 1000x680 for day and year charts, 1000x640
    // for the sun path. The others expect exactly the size they ask for, given both as
    // `--size=WxH` and as two arguments.
    const drawn charts[] = {
        {{"-l", "43", "-d", "44", "--times", "0:24:0.25", "-c", "all", "--tilt", "45", "--azimuth",
          "15"},
         "day",
         1000,
         680},
        {{"-l", "66", "-d", "355", "--times", "0:24:0.25", "-c", "all", "--tilt", "45",
          "--night=hide", "--size=1400x900"},
         "day",
         1400,
         900},
        {{"-l", "43.07", "--longitude=-89.4", "--utc-offset=-6", "--clock", "--date", "2026-06-21",
          "--times", "0:24:0.5", "-c", "ns,fix", "--tilt", "30", "--rb-range=0:3"},
         "day",
         1000,
         680},
        {{"-l", "43", "--days", "1:365", "-t", "12", "-c", "ns,fix", "--tilt", "30"},
         "year",
         1000,
         680},
        {{"-l", "-34", "--dates", "2024-01-01:2026-12-31", "-t", "9", "--chart=year",
          "--size=600x400"},
         "year",
         600,
         400},
        {{"-l", "40", "--chart=sunpath"}, "sunpath", 1000, 640},
        {{"-l", "-34", "--chart=sunpath", "--azimuth-origin=north", "--tilt", "30", "--azimuth",
          "0"},
         "sunpath",
         1000,
         640},
        {{"-l", "51.5", "--longitude", "-0.13", "--utc-offset", "0", "--clock", "--chart=sunpath",
          "--tilt", "90", "--azimuth", "-90", "--size", "1200x760"},
         "sunpath",
         1200,
         760},
        {{"-l", "75", "--chart=sunpath", "--dates", "2026-03-01:2026-09-30:30"},
         "sunpath",
         1000,
         640},
        {{"-i", "sets.csv"}, "day", 1000, 680},
        {{"-l", "43.07", "--longitude=-89.4", "--utc-offset=-6", "--at", "weather.csv", "-c", "all",
          "--tilt", "30"},
         "year",
         1000,
         680},
    };
    for (const drawn& c : charts) {
        // The joined arguments label a failure, and are searched further down to tell whether the
        // case reads weather.csv.
        std::string shown;
        for (const std::string& a : c.arguments)
            shown += a + " ";
        SCOPED_TRACE(shown);
        support::run_options options;
        // The shell takes the first string after the script as `$0`, the program, and the case's
        // arguments, appended next, as `"$@"`. The `&&` chain stops at the first failure, so
        // status 0 means that the chart was written, parsed as XML and rendered.
        options.arguments = {"-c",
                             "\"$0\" \"$@\" -f svg -o chart.svg && xmllint --noout chart.svg && "
                             "rsvg-convert chart.svg -o chart.png",
                             program};
        options.arguments.insert(options.arguments.end(), c.arguments.begin(), c.arguments.end());
        options.files = {{"sets.csv", sets}, {"weather.csv", weather}};
        auto r = support::run("/bin/sh", options);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        // The weather file's header is skipped, and said to be.
        EXPECT_EQ(r.err, shown.find("weather.csv") == std::string::npos
                             ? ""
                             : "solar-table: note: weather.csv:1: 'time' is no timestamp: the "
                               "line is taken for a header and skipped\n");
        const std::string& png = r.files["chart.png"];
        // `rfind(x, 0) == 0` asks whether the text starts with x. This is an ASSERT because the
        // next line reads bytes at fixed places, which an empty string would not have.
        ASSERT_EQ(png.rfind("\x89PNG\r\n", 0), 0u);
        EXPECT_EQ(png_size(png), std::pair(c.width, c.height));
        const std::string& svg = r.files["chart.svg"];
        EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
        // The drawing must stand alone: no script, and no reference to anything else. Searching
        // for "href" catches the `xlink:href` spelling too.
        EXPECT_EQ(svg.find("<script"), std::string::npos);
        EXPECT_EQ(svg.find("href"), std::string::npos);
        auto root = svg_reading::parse(svg);
        EXPECT_EQ((*root)["data-chart"], c.kind);
        // These are found by element name over the whole tree, so a title nested in some shape
        // would raise the count above one and fail.
        auto titles = svg_reading::all(*root, [](const auto& e) { return e.name == "title"; });
        auto descriptions = svg_reading::all(*root, [](const auto& e) { return e.name == "desc"; });
        ASSERT_EQ(titles.size(), 1u);
        ASSERT_EQ(descriptions.size(), 1u);
        EXPECT_NE(titles.front()->text.find("latitude "), std::string::npos);
        EXPECT_GT(descriptions.front()->text.size(), 100u);
        EXPECT_FALSE(svg_reading::with_classes(*root, "curve").empty());
    }
}

// The two runs are separate processes, so anything that differs from one process to the next and
// leaks into the drawing shows up as a difference.
TEST(Chart, TheSameCommandWritesTheSameBytes)
{
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"-l", "43", "-d", "44", "--times", "0:24:0.01", "-c", "all",
                                   "-f", "svg"},
          std::vector<std::string>{"-l", "40", "--chart=sunpath", "--clock", "--longitude", "10",
                                   "--utc-offset", "1", "--tilt", "40", "-f", "svg"}}) {
        support::run_options options;
        options.arguments = arguments;
        auto first = support::run(program, options);
        auto second = support::run(program, options);
        ASSERT_EQ(first.exit_status, 0) << first.err;
        // Two empty outputs would be equal too; the size makes sure that a real chart was
        // compared.
        EXPECT_GT(first.out.size(), 10000u);
        EXPECT_EQ(first.out, second.out);
    }
}

TEST(Chart, WhatAChartCannotShowIsRefusedAndNoFileIsMade)
{
    struct refused {
        std::vector<std::string> arguments;
        std::string message;
    };
    // In turn: a size below both minimums, a chart asked for without `-f svg`, a year chart of
    // rows that share one day, and a day chart of rows that share one time.
    const refused cases[] = {
        {{"-l", "43", "-d", "1", "--times", "0:24:1", "-f", "svg", "--size", "100x100"},
         "--size: '100x100' is not WIDTHxHEIGHT with a width of 600 to 4000 and a height of 400 "
         "to 3000 pixels"},
        {{"-l", "43", "-d", "1", "--chart=sunpath"}, "--chart: only the svg format draws a chart"},
        {{"-i", "sets.csv", "-f", "svg", "--chart=year"},
         "--chart=year: the day does not vary in sets.csv; its time does"},
        {{"-i", "-", "-f", "svg", "--chart=day"},
         "--chart=day: the time does not vary in standard input; its day does"},
    };
    for (const refused& c : cases) {
        support::run_options options;
        options.arguments = c.arguments;
        // Each case names an output file, so that its absence afterwards shows the refusal came
        // before anything was left on disk.
        options.arguments.insert(options.arguments.end(), {"-o", "chart.svg"});
        options.files = {{"sets.csv", sets}};
        // Only the case with `-i -` reads this. Its two rows differ in day (1 and 2) and share the
        // time 12, the reverse of sets.csv.
        options.input = {"code,latitude,day,time,tilt,azimuth\n", "fix,43,1,12,0,0\n",
                         "fix,43,2,12,0,0\n"};
        options.end_input = true;
        auto r = support::run(program, options);
        EXPECT_EQ(r.exit_status, 2) << support::describe(r);
        EXPECT_EQ(r.err, "solar-table: " + c.message + "\nTry 'solar-table --help'.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.files.count("chart.svg"), 0u);
    }
}

TEST(Chart, ACsvInputsChartIsTitledWithTheLongitudeOfItsRows)
{
    const std::string header = "code,latitude,day,time,tilt,azimuth,longitude,utc_offset\n";
    struct titled {
        std::string rows;
        std::string place;
    };
    // Rows that agree on the longitude give one value, rows that differ give a range. The comma at
    // the end of each text matters: without it the first text would also match a title that went
    // on with " to". The minus is U+2212, not the hyphen of the input.
    const titled cases[] = {
        {"fix,49,172,8,20,0,-123.07,-8\nfix,49,172,12,20,0,-123.07,-8\n",
         "latitude 49\u00b0, longitude \u2212123.07\u00b0,"},
        {"fix,49,172,8,20,0,-123.07,-8\nfix,49,172,12,20,0,-122,-8\n",
         "latitude 49\u00b0, longitude \u2212123.07\u00b0 to \u2212122\u00b0,"},
    };
    for (const titled& c : cases) {
        support::run_options options;
        options.arguments = {"-i", "sets.csv", "-f", "svg", "--clock"};
        options.files = {{"sets.csv", header + c.rows}};
        auto r = support::run(program, options);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        auto root = svg_reading::parse(r.out);
        auto titles = svg_reading::with_classes(*root, "title");
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_NE(titles.front()->text.find(c.place), std::string::npos) << titles.front()->text;
    }
}

// A day chart's clock axis names its clock: with a zone's daylight saving the clock is
// the zone's civil time, not a standard time; a fixed offset stays a standard time.
TEST(Chart, TheDayChartsClockAxisNamesTheZonesCivilTime)
{
    struct named {
        std::vector<std::string> clock;
        std::string title;
    };
    // The last two cases name the same clock in two ways and must give the same title, with the
    // offset written as UTC+2 and not as +02:00.
    const named cases[] = {
        {{"--tz", "Europe/Amsterdam"}, "clock time (hours, civil time of Europe/Amsterdam)"},
        {{"--tz", "UTC+02:00"}, "clock time (hours, standard time UTC+2)"},
        {{"--utc-offset", "2", "--clock"}, "clock time (hours, standard time UTC+2)"},
    };
    for (const named& c : cases) {
        support::run_options options;
        options.arguments = {"--chart=day", "-l",         "52.37",   "--longitude",      "4.9",
                             "--date",      "2026-06-21", "--times", "04:00..22:00/30m", "-f",
                             "svg"};
        options.arguments.insert(options.arguments.end(), c.clock.begin(), c.clock.end());
        auto r = support::run(program, options);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        auto root = svg_reading::parse(r.out);
        // The x axis title alone is wanted, so it is looked up by both of its classes, and the
        // text is then compared whole.
        auto titles = svg_reading::with_classes(*root, "axis-title x");
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles.front()->text, c.title);
    }
}

} // namespace

// A horizon file draws the site's skyline on the sun path; the day and year charts show no
// horizon, and say so.
TEST(Chart, TheSunPathDrawsTheHorizonFile)
{
    const std::string skyline = "azimuth,elevation\n0,5\n90,15\n180,25\n270,8\n";
    support::run_options options;
    options.arguments = {"-l", "52", "--chart=sunpath", "-f", "svg", "--horizon", "hz.csv"};
    options.files = {{"hz.csv", skyline}};
    auto r = support::run(program, options);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    auto root = svg_reading::parse(r.out);
    EXPECT_EQ(svg_reading::with_classes(*root, "horizon").size(), 1u);
    EXPECT_EQ(svg_reading::legend_entries(*root).count("horizon"), 1u);
    // Only the arguments change: hz.csv is still supplied, so the refusal cannot come from a file
    // that is not there.
    options.arguments = {"-l", "52", "-d", "172", "-f", "svg", "--horizon", "hz.csv"};
    auto day = support::run(program, options);
    EXPECT_EQ(day.exit_status, 2);
    EXPECT_TRUE(day.out.empty());
    // Only the option's name is required in the message, which leaves its wording free.
    EXPECT_NE(day.err.find("--horizon"), std::string::npos) << day.err;
}
