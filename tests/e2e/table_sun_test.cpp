// solar-table's exact sun of calendar instants through the command line: the Solar
// Position Algorithm's example, almanac days, polar days, a site at UTC+13, the clock
// changes of a zone, and the refusals of the new options.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string program = support::built_program("solar-table");

support::run_result table(std::vector<std::string> arguments)
{
    support::run_options options;
    options.arguments = std::move(arguments);
    return support::run(program, options);
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator))
        pieces.push_back(piece);
    if (!text.empty() && text.back() == separator)
        pieces.push_back("");
    return pieces;
}

// The CSV rows of a run that asks for `columns`, without the header (checked).
std::vector<std::vector<std::string>> csv_rows(std::vector<std::string> arguments,
                                               const std::string& columns)
{
    arguments.insert(arguments.end(), {"-f", "csv", "--columns=" + columns});
    auto r = table(arguments);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::vector<std::string> lines = split(r.out, '\n');
    std::vector<std::vector<std::string>> rows;
    EXPECT_FALSE(lines.empty());
    if (lines.empty())
        return rows;
    EXPECT_EQ(lines[0], columns);
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!lines[i].empty())
            rows.push_back(split(lines[i], ','));
    return rows;
}

// HH:MM:SS to the nearest minute, as an almanac gives it; "" stays "".
std::string to_the_minute(const std::string& clock)
{
    if (clock.size() != 8)
        return clock;
    int seconds = std::stoi(clock.substr(0, 2)) * 3600 + std::stoi(clock.substr(3, 2)) * 60 +
                  std::stoi(clock.substr(6, 2));
    int minutes = (seconds + 30) / 60;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60 % 100, minutes % 60);
    return text;
}

const std::vector<std::string> golden = {"-l",
                                         "39.742476",
                                         "--longitude",
                                         "-105.1786",
                                         "--date",
                                         "2003-10-17",
                                         "--clock",
                                         "--utc-offset=-7",
                                         "-t",
                                         "12.50833333333333",
                                         "--elevation",
                                         "1830.14",
                                         "--pressure",
                                         "820",
                                         "--temperature",
                                         "11",
                                         "--delta-t=67",
                                         "--tilt",
                                         "30",
                                         "--azimuth",
                                         "-10",
                                         "--azimuth-origin",
                                         "south"};

TEST(TableSun, ThePapersExampleThroughTheCommandLine)
{
    // Reda and Andreas's example: the apparent zenith, the azimuth from north, the
    // incidence on a 30 degree slope facing 10 degrees east of south, E, δ, and the
    // day's sunrise and transit.
    auto rows = csv_rows(golden, "zenith,solar_azimuth,incidence,equation_of_time,declination,"
                                 "sunrise_time,solar_noon_time,timestamp");
    ASSERT_EQ(rows.size(), 1u);
    const auto& f = rows[0];
    EXPECT_NEAR(std::stod(f[0]), 50.11162, 1e-4);
    EXPECT_NEAR(std::stod(f[1]) + 180, 194.34024, 1e-4);
    EXPECT_NEAR(std::stod(f[2]), 25.18700, 1e-4);
    EXPECT_NEAR(std::stod(f[3]), 14.641503, 1e-4);
    EXPECT_NEAR(std::stod(f[4]), -9.31434, 1e-4);
    EXPECT_EQ(f[5], "06:12:43");
    EXPECT_EQ(f[6], "11:46:04");
    EXPECT_EQ(f[7].substr(0, 19), "2003-10-17T12:30:30");

    // The true topocentric sun: 90 - e0 of the example.
    auto arguments = golden;
    arguments.push_back("--refraction=off");
    auto true_sun = csv_rows(arguments, "zenith");
    ASSERT_EQ(true_sun.size(), 1u);
    EXPECT_NEAR(std::stod(true_sun[0][0]), 90 - 39.872046, 1e-4);

    // The textbook sun, asked for, is the dialogue's: a degree away here.
    arguments = golden;
    arguments.push_back("--position=textbook");
    auto textbook = csv_rows(arguments, "zenith");
    ASSERT_EQ(textbook.size(), 1u);
    EXPECT_GT(std::fabs(std::stod(textbook[0][0]) - 50.11162), 0.5);
}

TEST(TableSun, AlmanacDaysPolarDaysAndASiteAtUtcPlus13)
{
    struct day {
        std::vector<std::string> site;
        const char* date;
        const char* sunrise; // HH:MM, or "" with none
        const char* sunset;
        const char* polar;
    };
    const std::vector<std::string> denver = {"-l", "39",      "--longitude", "-105", "--utc-offset",
                                             "-7", "--clock", "--delta-t",   "67.6"};
    const std::vector<std::string> tromso = {"-l",    "69.65", "--longitude",
                                             "18.96", "--tz",  "Europe/Oslo"};
    const day days[] = {
        // The almanac's rise and set at 39 N, 105 W, UTC-7.
        {denver, "2015-01-02", "07:19", "16:49", ""}, {denver, "2015-04-02", "05:43", "18:24", ""},
        {denver, "2015-08-02", "05:01", "19:10", ""}, {denver, "2015-12-02", "07:01", "16:38", ""},
        {tromso, "2026-06-21", "", "", "day"},        {tromso, "2026-12-21", "", "", "night"},
    };
    for (const day& d : days) {
        SCOPED_TRACE(d.date);
        auto arguments = d.site;
        arguments.insert(arguments.end(), {"--date", d.date, "-t", "12"});
        auto rows = csv_rows(arguments, "sunrise_time,sunset_time,polar,day_hours");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(to_the_minute(rows[0][0]), d.sunrise);
        EXPECT_EQ(to_the_minute(rows[0][1]), d.sunset);
        EXPECT_EQ(rows[0][2], d.polar);
        if (std::string(d.polar) == "day") {
            EXPECT_EQ(rows[0][3], "24");
        } else if (std::string(d.polar) == "night") {
            EXPECT_EQ(rows[0][3], "0");
        }
    }

    // Apia at UTC+13: the local day's own morning and evening, in the day's order.
    auto apia = csv_rows({"-l", "-13.83", "--longitude", "-171.76", "--tz", "UTC+13", "--date",
                          "2026-06-21", "--times", "0:24:6"},
                         "timestamp,sunrise,solar_noon,sunset,sun_up");
    ASSERT_EQ(apia.size(), 5u);
    for (const auto& row : apia) {
        EXPECT_EQ(row[0].substr(19), "+13:00");
        double sunrise = std::stod(row[1]), noon = std::stod(row[2]), sunset = std::stod(row[3]);
        EXPECT_GT(sunrise, 5.0);
        EXPECT_LT(sunrise, noon);
        EXPECT_LT(noon, sunset);
        EXPECT_LT(sunset, 19.0);
    }
    EXPECT_EQ(apia[2][4], "1"); // noon
    EXPECT_EQ(apia[0][4], "0"); // midnight

    // A fixed offset as a zone is that offset's clock, row for row, under either sun.
    for (const char* position : {"--position=spa", "--position=textbook"}) {
        std::vector<std::string> site = {
            "-l",      "-13.83",   "--longitude", "-171.76", "--dates", "2026-01-01:2026-01-03",
            "--times", "0:24:0.5", "-f",          "csv",     position};
        auto zoned = site;
        zoned.insert(zoned.end(), {"--tz", "UTC+13"});
        auto offset = site;
        offset.insert(offset.end(), {"--utc-offset", "13", "--clock"});
        auto a = table(zoned);
        auto b = table(offset);
        EXPECT_EQ(a.exit_status, 0) << a.err;
        EXPECT_EQ(a.out, b.out) << position;
    }
}

TEST(TableSun, TheDaysTheClocksChange)
{
    // Europe/Amsterdam: 02:00 CET becomes 03:00 CEST on 29 March 2026, 03:00 CEST becomes
    // 02:00 CET on 25 October. A range has the times that exist, in time order.
    const std::vector<std::string> amsterdam = {"-l",  "52.37", "--longitude",
                                                "4.9", "--tz",  "Europe/Amsterdam"};
    struct change {
        const char* date;
        const char* times;
        std::vector<std::string> stamps;
    };
    const change changes[] = {
        {"2026-03-29",
         "1:4:0.5",
         {"01:00:00+01:00", "01:30:00+01:00", "03:00:00+02:00", "03:30:00+02:00",
          "04:00:00+02:00"}},
        {"2026-03-29",
         "01:58..03:01/1m",
         {"01:58:00+01:00", "01:59:00+01:00", "03:00:00+02:00", "03:01:00+02:00"}},
        {"2026-10-25",
         "1.5:3:0.5",
         {"01:30:00+02:00", "02:00:00+02:00", "02:30:00+02:00", "02:00:00+01:00", "02:30:00+01:00",
          "03:00:00+01:00"}},
    };
    for (const change& c : changes) {
        SCOPED_TRACE(c.date);
        auto arguments = amsterdam;
        arguments.insert(arguments.end(), {"--date", c.date, "--times", c.times});
        auto rows = csv_rows(arguments, "timestamp,zenith");
        ASSERT_EQ(rows.size(), c.stamps.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][0], std::string(c.date) + "T" + c.stamps[i]);
            // In time order, the night's sun climbs towards the morning.
            if (i > 0) {
                EXPECT_LT(std::stod(rows[i][1]), std::stod(rows[i - 1][1])) << i;
            }
        }
    }

    // A single clock time the change skips or repeats is read as --tz-fold says.
    struct folded {
        const char* date;
        const char* fold;
        const char* stamp;
    };
    const folded picks[] = {
        {"2026-10-25", "earlier", "2026-10-25T02:30:00+02:00"},
        {"2026-10-25", "later", "2026-10-25T02:30:00+01:00"},
        {"2026-03-29", "earlier", "2026-03-29T03:30:00+02:00"},
        {"2026-03-29", "later", "2026-03-29T01:30:00+01:00"},
    };
    for (const folded& p : picks) {
        auto arguments = amsterdam;
        arguments.insert(arguments.end(),
                         {"--date", p.date, "-t", "2.5", std::string("--tz-fold=") + p.fold});
        auto rows = csv_rows(arguments, "timestamp");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], p.stamp) << p.fold;
    }
}

// A run that reads `bytes` from standard input through a pipe, or from a file named
// "rows" when `file` is set.
support::run_result fed(std::vector<std::string> arguments, const std::string& bytes, bool file)
{
    support::run_options options;
    options.arguments = std::move(arguments);
    if (file) {
        options.files.push_back({"rows", bytes});
    } else {
        options.input = {bytes};
        options.end_input = true;
        options.all_input_at_once = true;
    }
    return support::run(program, options);
}

// The rows of a fed run's CSV, the header left out.
std::vector<std::vector<std::string>> fed_rows(const support::run_result& r)
{
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> lines = split(r.out, '\n');
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!lines[i].empty())
            rows.push_back(split(lines[i], ','));
    return rows;
}

// Under --tz the clock times of -i and --at are the zone's civil time, and a time with an
// offset of its own the instant it names: every row shows the zone's clock, and its sun
// is that of the instant.
TEST(TableSun, InputsAndTimestampsOnTheZonesClock)
{
    // -i carries its latitude in its rows, --at takes it from the command line.
    auto with = [](std::vector<std::string> more) {
        std::vector<std::string> all = {"--longitude",
                                        "4.9",
                                        "--tz",
                                        "Europe/Amsterdam",
                                        "-f",
                                        "csv",
                                        "--columns=timestamp,zenith"};
        if (more.front() == "--at")
            all.insert(all.end(), {"-l", "52.37"});
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // The same instants on a fixed clock, whose zeniths the zone's rows must have.
    auto zenith_at = [](const char* stamp) {
        auto r =
            fed({"--at", "-", "-l", "52.37", "--longitude", "4.9", "-f", "csv", "--columns=zenith"},
                std::string(stamp) + "\n", false);
        return fed_rows(r).at(0).at(0);
    };
    const std::string sets = "code,latitude,date,time,tilt,azimuth,utc_offset\n"
                             "fix,52.37,2026-01-15,12:30,0,0,\n"
                             "fix,52.37,2026-07-15,12:30:15,0,0,\n"
                             "fix,52.37,2026-07-15,11.5,0,0,0\n"
                             "fix,52.37,2026-10-25,02:30,0,0,\n";
    const std::string stamps = "2026-01-15T12:30\n"
                               "2026-07-15T12:30:15\n"
                               "2026-07-15T11:30Z\n"
                               "2026-10-25T02:30\n";
    struct shown {
        const char* timestamp;
        const char* instant; // the same with a fixed offset
    };
    const shown expected[] = {
        {"2026-01-15T12:30:00+01:00", "2026-01-15T12:30+01:00"},
        {"2026-07-15T12:30:15+02:00", "2026-07-15T12:30:15+02:00"},
        {"2026-07-15T13:30:00+02:00", "2026-07-15T11:30Z"},
        {"2026-10-25T02:30:00+01:00", "2026-10-25T02:30+01:00"}, // --tz-fold=later
    };
    for (bool file : {false, true}) {
        SCOPED_TRACE(file ? "a file" : "a pipe");
        const std::string name = file ? "rows" : "-";
        for (const auto& [option, bytes] : {std::pair{"-i", sets}, std::pair{"--at", stamps}}) {
            SCOPED_TRACE(option);
            auto rows = fed_rows(fed(with({option, name, "--tz-fold=later"}), bytes, file));
            ASSERT_EQ(rows.size(), std::size(expected));
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i][0], expected[i].timestamp) << i;
                EXPECT_EQ(rows[i][1], zenith_at(expected[i].instant)) << i;
            }
        }
    }

    // The fall-back hour and the spring-forward gap, as a single -t: refused with the
    // line, or read as --tz-fold says.
    struct folded {
        const char* time;
        const char* fold;   // "" for none
        const char* result; // the timestamp, or why the time is refused
    };
    const folded folds[] = {
        {"2026-10-25T02:30", "",
         "happens twice, at UTC+02:00 and at UTC+01:00; "
         "--tz-fold=earlier or later says which"},
        {"2026-03-29T02:30", "",
         "does not exist: the clocks skip from UTC+01:00 to UTC+02:00; "
         "--tz-fold=earlier or later reads it in one of them"},
        {"2026-10-25T02:30", "earlier", "2026-10-25T02:30:00+02:00"},
        {"2026-03-29T02:30", "earlier", "2026-03-29T03:30:00+02:00"},
        {"2026-03-29T02:30", "later", "2026-03-29T01:30:00+01:00"},
    };
    for (const folded& f : folds) {
        SCOPED_TRACE(std::string(f.time) + " " + f.fold);
        std::string date = std::string(f.time).substr(0, 10);
        std::string clock = std::string(f.time).substr(11);
        auto arguments = [&](const char* option) {
            auto all = with({option, "-"});
            if (*f.fold != 0)
                all.push_back(std::string("--tz-fold=") + f.fold);
            return all;
        };
        auto at = fed(arguments("--at"), "2026-01-01T12:00\n" + std::string(f.time) + "\n", false);
        auto input = fed(arguments("-i"),
                         "code,latitude,date,time,tilt,azimuth\nfix,52.37,2026-01-01,12:00,0,0\n"
                         "fix,52.37," +
                             date + "," + clock + ",0,0\n",
                         false);
        if (*f.fold != 0) {
            EXPECT_EQ(fed_rows(at).at(1).at(0), f.result);
            EXPECT_EQ(fed_rows(input).at(1).at(0), f.result);
            continue;
        }
        EXPECT_EQ(at.exit_status, 2);
        EXPECT_EQ(at.out, "");
        EXPECT_EQ(at.err, "solar-table: standard input:2: '" + std::string(f.time) + "' " +
                              f.result + "\nTry 'solar-table --help'.\n");
        EXPECT_EQ(input.exit_status, 2);
        EXPECT_EQ(input.out, "");
        EXPECT_EQ(input.err, "solar-table: standard input:3: time: '" + clock + "' on " + date +
                                 " " + f.result + "\nTry 'solar-table --help'.\n");
    }
}

// Each refusal is one line and the hint, status 2, nothing on standard output.
TEST(TableSun, RefusalsWriteNothing)
{
    const std::vector<std::string> amsterdam = {"-l",  "52.37", "--longitude",
                                                "4.9", "--tz",  "Europe/Amsterdam"};
    struct refused {
        std::vector<std::string> arguments;
        std::string message;
    };
    auto at_amsterdam = [&](std::vector<std::string> more) {
        auto arguments = amsterdam;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    const refused cases[] = {
        {at_amsterdam({"--date", "2026-03-29", "-t", "2.5"}),
         "--time: '2.5' on 2026-03-29 does not exist: the clocks skip from UTC+01:00 to "
         "UTC+02:00; --tz-fold=earlier or later reads it in one of them"},
        {at_amsterdam({"--date", "2026-10-25", "-t", "2.5"}),
         "--time: '2.5' on 2026-10-25 happens twice, at UTC+02:00 and at UTC+01:00; "
         "--tz-fold=earlier or later says which"},
        {{"-l", "52", "-d", "80", "--position=spa"},
         "--position=spa needs calendar instants: dates (--date or --dates) and clock times "
         "(--clock or --tz)"},
        {{"-l", "52", "--longitude", "5", "--tz", "Mars/Olympus", "--date", "2026-01-01"},
         "--tz: no time zone 'Mars/Olympus' in /usr/share/zoneinfo"},
        {{"-l", "52", "-d", "1", "--elevation", "9001"},
         "--elevation: '9001' is out of range (-500 to 9000)"},
        {{"-l", "52", "-d", "1", "--pressure", "-1"}, "--pressure: '-1' is not above 0"},
        {{"-l", "52", "-d", "1", "--delta-t", "-10000.5"},
         "--delta-t: '-10000.5' is out of range (-10000 to 10000)"},
        {at_amsterdam({"--date", "6001-01-01"}),
         "--date: the year 6001 is outside the Solar Position Algorithm's -2000 to 6000"},
        {at_amsterdam({"--now", "-d", "4"}), "--now and --day cannot both be given"},
        {{"-l", "52", "--longitude", "5", "--now"}, "--now needs --tz or --utc-offset"},
    };
    for (const refused& c : cases) {
        auto r = table(c.arguments);
        EXPECT_EQ(r.exit_status, 2) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "solar-table: " + c.message + "\nTry 'solar-table --help'.\n");
    }

    // The site may be described where nothing needs it.
    auto described = table({"-l", "52", "-d", "80", "--longitude", "5", "--utc-offset", "1",
                            "--elevation", "12", "-t", "12", "-f", "csv", "--columns=zenith"});
    EXPECT_EQ(described.exit_status, 0) << described.err;
}

// --now: one row, the present second on the site's clock, with its offset.
TEST(TableSun, NowIsThePresentSecond)
{
    for (const char* offset : {"5.5", "-7"}) {
        std::time_t before = std::time(nullptr);
        auto rows = csv_rows({"-l", "52", "--longitude", "5", "--utc-offset", offset, "--now"},
                             "timestamp");
        std::time_t after = std::time(nullptr);
        ASSERT_EQ(rows.size(), 1u);
        const std::string& stamp = rows[0][0];
        ASSERT_EQ(stamp.size(), 25u) << stamp;
        EXPECT_EQ(stamp.substr(19), std::string(offset) == "5.5" ? "+05:30" : "-07:00");
        std::tm shown{};
        ASSERT_NE(strptime(stamp.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &shown), nullptr);
        std::time_t utc = timegm(&shown) - static_cast<std::time_t>(std::stod(offset) * 3600);
        EXPECT_GE(utc, before);
        EXPECT_LE(utc, after);
    }
}

} // namespace
