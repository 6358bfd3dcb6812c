// solar-table's trackers and a site's horizon through the program: the surface each
// row turns to, the shade of the horizon line, and every refusal of their options.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string program = support::built_program("solar-table");

// Takes both lists by value and moves them into the options, so a caller's own lists are left as
// they were. The exit status is not checked here: each caller judges the result itself.
support::run_result table(std::vector<std::string> arguments,
                          std::vector<support::starting_file> files = {})
{
    support::run_options options;
    options.arguments = std::move(arguments);
    options.files = std::move(files);
    return support::run(program, options);
}

using csv_row = std::map<std::string, std::string>;

// The rows of a CSV table by their header's names.
std::vector<csv_row> rows_of(const std::string& csv)
{
    // The first line gives the column names and each later line becomes one map. Fields are split
    // at every comma with no handling of quotes, so this reads only tables whose values hold no
    // commas. An empty text gives no rows.
    std::istringstream lines(csv);
    std::string line;
    std::vector<std::string> names;
    std::getline(lines, line);
    std::istringstream header(line);
    for (std::string name; std::getline(header, name, ',');)
        names.push_back(name);
    std::vector<csv_row> rows;
    while (std::getline(lines, line)) {
        csv_row row;
        // The added comma ends the last field. Without it, reading that field would reach the end
        // of the stream, and on a short row the later reads would fail and leave the old value in
        // field, to be copied under the remaining names. With it they read as empty.
        std::istringstream fields(line + ",");
        std::string field;
        for (const std::string& name : names) {
            std::getline(fields, field, ',');
            row[name] = field;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<csv_row> tracked(std::vector<std::string> arguments)
{
    arguments.insert(arguments.end(), {"-f", "csv"});
    auto r = table(arguments);
    // EXPECT, since ASSERT cannot be used in a function that returns a value. A failed run still
    // goes on to the parsing, so the callers check the row count before they index.
    EXPECT_EQ(r.exit_status, 0) << support::describe(r);
    return rows_of(r.out);
}

// Throws when the column is missing or its text is empty, so a cell that may be blank, such as a
// dual row's tracker_theta, has to be compared as text.
double number(const csv_row& row, const char* name) { return std::stod(row.at(name)); }

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The angle between the sun and a surface's normal, from the row's own columns (the
// azimuths as compass bearings).
double incidence_from_columns(const csv_row& row)
{
    double z = radians(90.0 - number(row, "solar_altitude"));
    double b = radians(number(row, "surface_tilt"));
    double a = radians(number(row, "solar_azimuth") - number(row, "surface_azimuth"));
    // The cosine of the angle between two directions, each given by its angle from the vertical
    // and its azimuth. With the sun at altitude 30 and a surface tilted 30 towards it, z is 60 and
    // c is 0.433 + 0.433 = 0.866, an incidence of 30 degrees. The azimuth difference needs no
    // wrapping, as only its cosine is used.
    double c = std::cos(z) * std::cos(b) + std::sin(z) * std::sin(b) * std::cos(a);
    // Rounding can carry c just past 1 when the surface faces the sun, and acos would then give
    // NaN.
    return std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// From 4 to 20 in half hours with both ends counted: 16 / 0.5 + 1 = 33 rows, the count the tests
// assert.
const std::vector<std::string> summer_day = {"-l", "40", "-d", "172", "--times", "4:20:0.5"};

std::vector<std::string> with(std::vector<std::string> more)
{
    std::vector<std::string> arguments = summer_day;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

TEST(TableTracker, SurfaceFacesTheSunItsColumnsShow)
{
    for (auto arguments : {with({"-c", "track", "--azimuth-origin=north"}),
                           with({"-c", "track", "--axis-tilt=20", "--axis-azimuth=200", "--gcr=0.5",
                                 "--cross-axis-tilt=-8", "--azimuth-origin=north"}),
                           with({"-c", "dual", "--azimuth-origin=north"})}) {
        // Only a level axis lies flat at rest. A tilted one keeps a sloping surface at zero
        // rotation, so the zero tilt is not expected of it.
        bool level =
            std::find(arguments.begin(), arguments.end(), "--axis-tilt=20") == arguments.end();
        auto rows = tracked(arguments);
        ASSERT_EQ(rows.size(), 33u);
        for (const csv_row& row : rows) {
            SCOPED_TRACE(row.at("code") + " " + row.at("time"));
            if (row.at("sun_up") == "0") {
                // At rest: no rotation, so flat on a level axis (and dual).
                EXPECT_EQ(row.at("tracker_theta"), row.at("code") == "track" ? "0" : "");
                if (level) {
                    EXPECT_EQ(number(row, "surface_tilt"), 0.0);
                }
            }
            EXPECT_NEAR(number(row, "incidence"), incidence_from_columns(row), 2e-3);
            double cos_z = std::cos(radians(number(row, "zenith")));
            // Dividing by cos_z magnifies small errors as the sun nears the horizon, so the
            // tolerance grows with it: 2e-4 at a cosine of 0.5, 0.01 at 0.01. The fabs keeps it
            // positive when the sun is below the horizon.
            EXPECT_NEAR(number(row, "rb"), std::cos(radians(number(row, "incidence"))) / cos_z,
                        1e-4 / std::fabs(cos_z));
            if (row.at("code") == "dual" && row.at("sun_up") == "1") {
                EXPECT_EQ(number(row, "incidence"), 0.0);
            }
        }
    }
}

TEST(TableTracker, BacktracksMorningAndEveningHoldsItsLimitAndFollowsTheSlope)
{
    // With backtracking off and the limit at 90 this run gives the ideal rotation the other three
    // are measured against. All four use the same times, so row i is the same moment in each.
    auto free = tracked(with({"-c", "track", "--backtrack=off", "--max-angle=90"}));
    auto backtracked = tracked(with({"-c", "track", "--gcr=0.5"}));
    auto limited = tracked(with({"-c", "track", "--backtrack=off", "--max-angle=45"}));
    auto sloped = tracked(with({"-c", "track", "--gcr=0.5", "--cross-axis-tilt=10"}));
    ASSERT_EQ(free.size(), 33u);
    // Counts the rows where each effect really showed, so that the test cannot pass on a day when
    // nothing backtracked or met the limit.
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < free.size(); ++i) {
        SCOPED_TRACE(free[i].at("time"));
        if (free[i].at("sun_up") == "0")
            continue;
        double ideal = number(free[i], "tracker_theta");
        double back = number(backtracked[i], "tracker_theta");
        // Positive faces west, after noon (at noon it is within rounding of 0).
        if (std::fabs(ideal) > 1e-9) {
            EXPECT_EQ(ideal > 0, number(free[i], "time") > 12) << ideal;
        }
        // Backtracking turns back towards flat, never past it, and least at noon.
        EXPECT_LE(std::fabs(back), std::fabs(ideal) + 1e-5);
        // The product is negative only when the signs differ: an ideal of 70 with a rotation of -5
        // would pass the size check above but fail here.
        EXPECT_GE(back * ideal, 0.0);
        // A whole degree of difference is asked for, so rounding is not counted as backtracking.
        if (std::fabs(back) < std::fabs(ideal) - 1.0)
            ++seen[number(free[i], "time") < 12 ? "morning" : "evening"];
        if (std::fabs(number(free[i], "time") - 12) <= 2) {
            EXPECT_NEAR(back, ideal, 1e-4);
        }
        double held = number(limited[i], "tracker_theta");
        // The limit keeps the direction: an ideal of -60 is held at -45, while 30 passes
        // unchanged.
        EXPECT_EQ(held, std::fabs(ideal) > 45 ? std::copysign(45.0, ideal) : ideal);
        if (std::fabs(ideal) > 45)
            ++seen["limit"];
        // Over ground falling west (a positive slope) the rows shade each other less in
        // the evening, more in the morning: each backtracked rotation turns more westward
        // (with the sun above the sloping ground).
        double on_slope = number(sloped[i], "tracker_theta");
        if (std::fabs(back) < std::fabs(ideal) - 1.0 && number(free[i], "solar_altitude") > 15) {
            EXPECT_GT(on_slope, back);
        }
    }
    EXPECT_GT(seen["morning"], 0);
    EXPECT_GT(seen["evening"], 0);
    EXPECT_GT(seen["limit"], 0);
}

TEST(TableTracker, ColumnsOfEveryCodeInTheirPlaceAfterTodays)
{
    auto r = table(
        {"-l", "40", "-d", "172", "-t", "9", "-c", "ns,fix,track,dual", "--tilt=30", "-f", "csv"});
    ASSERT_EQ(r.exit_status, 0) << support::describe(r);
    // The newline in the searched text pins these columns to the end of the header.
    EXPECT_NE(r.out.find("solar_noon_time,polar,tracker_theta,surface_tilt,surface_azimuth\n"),
              std::string::npos)
        << r.out;
    auto rows = rows_of(r.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at("surface_tilt"), "");                 // ns: not worked out
    EXPECT_EQ(rows[1].at("surface_tilt"), rows[1].at("tilt")); // fix: its own
    EXPECT_EQ(rows[1].at("tracker_theta"), "");                // no rotation
    EXPECT_NE(rows[2].at("tracker_theta"), "");                // track
    EXPECT_EQ(rows[3].at("tracker_theta"), "");                // dual: no single rotation
    // A table without trackers keeps today's columns.
    auto plain = table({"-l", "40", "-d", "172", "-t", "9", "-f", "csv"});
    // ",polar" is six characters long, so starting six before the newline means it ends the
    // header.
    EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')).rfind(",polar"), plain.out.find('\n') - 6);
}

TEST(TableTracker, HorizonHidesTheWinterSunAllDay)
{
    // Both points have the same elevation, so the line stands at 20 degrees in every direction and
    // the test can compare the altitude with 20 whatever the sun's azimuth.
    std::vector<support::starting_file> files = {
        {"ridge.csv", "azimuth,elevation\n# a ridge all round\n0,20\n180,20\n"}};
    for (const char* day : {"355", "172"}) {
        auto r = table(
            {"-l", "50", "-d", day, "--times", "0:24:0.25", "-f", "csv", "--horizon", "ridge.csv"},
            files);
        ASSERT_EQ(r.exit_status, 0) << support::describe(r);
        int daytime = 0, shaded = 0;
        for (const csv_row& row : rows_of(r.out)) {
            daytime += row.at("sun_up") == "1";
            shaded += row.at("shaded") == "1";
            if (row.at("sun_up") == "0") {
                EXPECT_EQ(row.at("shaded"), "0");
            } else
                EXPECT_EQ(row.at("shaded"), number(row, "solar_altitude") < 20 ? "1" : "0");
        }
        // Without a daytime row the equality below would hold as 0 == 0.
        EXPECT_GT(daytime, 0);
        if (std::string(day) == "355") {
            EXPECT_EQ(shaded, daytime);
        } // the noon sun stands at 16.6 degrees
        else
            EXPECT_LT(shaded, daytime);
    }
}

TEST(TableTracker, RefusalsWriteNothing)
{
    struct refused {
        std::vector<std::string> arguments;
        std::string horizon; // the file's text, when the case has one
        std::string message;
    };
    // Each message is the text between the program's name and the help hint. Positions in h.csv
    // count lines from 1, and a repeated azimuth is reported at its second appearance.
    const std::vector<refused> cases = {
        {{"-c", "track", "--gcr=0"}, "", "--gcr: '0' is not above 0"},
        {{"-c", "track", "--gcr=1.5"}, "", "--gcr: '1.5' is out of range (0 to 1)"},
        {{"-c", "track", "--max-angle=91"}, "", "--max-angle: '91' is out of range (0 to 90)"},
        {{"-c", "track", "--max-angle=-1"}, "", "--max-angle: '-1' is out of range (0 to 90)"},
        {{"-c", "track", "--backtrack=yes"}, "", "--backtrack: 'yes' is not on or off"},
        {{"--gcr=0.5"}, "", "--gcr: only the track code (-c track) has a tracker axis"},
        {{"-c", "fix,track", "-f", "records"},
         "",
         "-c track, dual: the records form has the dialogue's codes only (ns, ew, fix); -f csv "
         "or json shows the trackers"},
        {{"-c", "dual", "-f", "svg"}, "", "-c track, dual: the charts draw ns, ew and fix"},
        {{"--decompose=x"}, "", "--decompose: 'x' is not erbs or disc"},
        {{"--horizon=h.csv"}, "0,5\n400,3\n", "h.csv:2: azimuth 400 is outside 0 to 360"},
        {{"--horizon=h.csv"}, "0,5\n90,95\n", "h.csv:2: elevation 95 is outside -10 to 90"},
        {{"--horizon=h.csv"},
         "0,5\n",
         "h.csv: at least two points of azimuth,elevation are needed"},
        {{"--horizon=h.csv"}, "0,5\n90,4\n90,6\n", "h.csv:3: azimuth 90 is given twice"},
    };
    for (const auto& c : cases) {
        support::run_options options;
        options.arguments = {"-l", "40", "-d", "172", "-f", "csv"};
        // The case's arguments follow the valid ones, so a case with its own -f relies on the
        // later one being used.
        options.arguments.insert(options.arguments.end(), c.arguments.begin(), c.arguments.end());
        options.arguments.insert(options.arguments.end(), {"-o", "new.txt"});
        if (!c.horizon.empty())
            options.files = {{"h.csv", c.horizon}};
        auto r = support::run(program, options);
        EXPECT_TRUE(r.exited && r.exit_status == 2) << c.message << ": " << support::describe(r);
        EXPECT_EQ(r.err, "solar-table: " + c.message + "\nTry 'solar-table --help'.\n");
        EXPECT_EQ(r.out, "");
        // The output file must not even be created, so a refusal has to come before it is opened.
        EXPECT_EQ(r.files.count("new.txt"), 0u) << c.message;
    }
}

} // namespace
