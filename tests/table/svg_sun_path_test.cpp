// The sun path diagram, read back from its SVG: each day's curve peaks where the
// declination puts the noon sun, the hour line of 12 solar stands at the meridian, the
// hour lines of clock time are the figure-eights the equation of time draws, a southern
// site runs from east through north, and the sky shaded behind a fixed surface is where
// solar::compute gives an incidence angle above 90 degrees.
#include "table/chart/chart.hpp"
#include "table/chart/sun_path_rows.hpp"
#include "table/cli/options.hpp"
#include "table/output/output.hpp"
#include "table/output/progress.hpp"

#include "command_line.hpp"
#include "scratch.hpp"
#include "svg_reading.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using svg_reading::element;
using svg_reading::plot_area;
using svg_reading::point;
using svg_reading::with_classes;

// Draws sun path charts from command lines, reads them back and checks them against the sun's
// position worked out separately. A sun_path object does the whole round trip in its constructor:
// request, SVG file, text, element tree, and the "sky" plot area that maps page coordinates to
// degrees. The tests then take curves in degrees, or labels and legend entries by class, and
// compare them with closed formulas or with solar::compute. Charts of southern sites measure
// azimuth from north while the solar code measures it from south, so several tests convert before
// comparing.
table::request request_of(const std::string& line)
{
    return table_test::request_of(line + " -f svg --chart=sunpath");
}

struct sun_path {
    explicit sun_path(const std::string& line, table::chart::chart_extras extras = {})
        : wanted(request_of(line))
    {
        table_test::scratch dir;
        {
            table::output out(dir.file("path.svg"));
            table::progress none(0, false, table::progress::clock::now());
            table::source_table sources = table::chart::sun_path_sources(wanted);
            auto writer = table::chart::make_writer(out, wanted, {}, sources, extras);
            table::write_rows(sources, *writer, none);
            out.commit();
        }
        svg = table_test::contents(dir.file("path.svg"));
        root = svg_reading::parse(svg);
        sky = std::make_unique<plot_area>(svg_reading::plot_area_of(*root, "sky"));
    }

    // The points of the paths of class `classes` with the attributes given, in degrees:
    // x the azimuth the chart runs across, y the altitude.
    std::vector<std::vector<point>> curves(const std::string& classes,
                                           const std::map<std::string, std::string>& having) const
    {
        // One entry per subpath, not per path: a curve broken into two pieces gives two entries,
        // so a test that asks for size 1 also asks for an unbroken line.
        std::vector<std::vector<point>> all;
        for (const element* path : with_classes(*root, classes, having))
            for (const auto& piece : svg_reading::subpaths((*path)["d"])) {
                std::vector<point> degrees;
                for (const point& p : piece)
                    degrees.push_back({sky->x_of(p.x), sky->y_of(p.y)});
                all.push_back(degrees);
            }
        return all;
    }

    // The request the chart was drawn from; tests take latitude, longitude and offset from it, so
    // their expected values follow the same command line.
    table::request wanted;
    std::string svg;
    std::unique_ptr<element> root;
    // Behind a pointer because plot_area has no default constructor and can be built only once the
    // tree exists.
    std::unique_ptr<plot_area> sky;
};

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Cooper's declination, degrees, from the formula itself.
double cooper(double day) { return 23.45 * std::sin(radians(360 * (284 + day) / 365)); }

// The start value lies below any altitude, so the first point replaces it. Without points {0,
// -1000} comes back, which fails a comparison with a real altitude. Of equal tops the first is
// kept.
point highest(const std::vector<std::vector<point>>& pieces)
{
    point top{0, -1000};
    for (const auto& piece : pieces)
        for (const point& p : piece)
            if (p.y > top.y)
                top = p;
    return top;
}

TEST(SvgSunPath, EachDaysCurvePeaksAtNoonWhereTheDeclinationPutsTheSun)
{
    struct peak {
        const char* line;
        const char* date;
        int day;
        const char* x_unit;
    };
    const peak cases[] = {
        {"-l 40", "06-21", 172, "degrees from due south, east negative"},
        {"-l 40", "12-21", 355, "degrees from due south, east negative"},
        {"-l 66", "06-21", 172, "degrees from due south, east negative"},
        {"-l -34", "12-21", 355, "degrees from due north, east negative"},
        {"-l -34", "03-21", 80, "degrees from due north, east negative"},
    };
    for (const peak& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + c.date);
        sun_path chart(c.line);
        EXPECT_EQ(chart.sky->x_unit, c.x_unit);
        auto curve = chart.curves("curve sunpath", {{"data-date", c.date}});
        ASSERT_FALSE(curve.empty());
        point top = highest(curve);
        double latitude = chart.wanted.ranges.latitude;
        EXPECT_NEAR(top.y, 90 - std::fabs(latitude - cooper(c.day)), 0.05);
        EXPECT_NEAR(top.x, 0, 0.1);
    }
    // The one the issue names: 40 degrees north, 21 June.
    sun_path june("-l 40");
    point top = highest(june.curves("curve sunpath", {{"data-date", "06-21"}}));
    EXPECT_NEAR(top.y, 73.4, 0.5);
    EXPECT_NEAR(top.x, 0, 0.5);
}

TEST(SvgSunPath, TheSolarHourLinesJoinTheDaysAtTheirHourAndNoonIsTheMeridian)
{
    for (const char* line : {"-l 40", "-l -34", "-l 66"}) {
        SCOPED_TRACE(line);
        sun_path chart(line);
        // (The table's own azimuth at noon is within 0.02 degrees of 0: an arccos near 1.)
        for (const auto& piece : chart.curves("curve hour-line", {{"data-hour", "12"}}))
            for (const point& p : piece)
                EXPECT_NEAR(p.x, 0, 0.1);
        // The hour line of 9 passes through each day's curve where the day is at 9: the
        // row of 9 is a point of both (below the horizon the line reaches on to a day
        // that may not be drawn, and is cut at the horizon).
        auto nine = chart.curves("curve hour-line", {{"data-hour", "9"}});
        ASSERT_EQ(nine.size(), 1u);
        std::size_t up = 0;
        for (int day : {355, 21, 52, 80, 111, 141, 172}) {
            solar::results r =
                solar::compute(table::row_input(solar::tracking::fix, chart.wanted.ranges.latitude,
                                                static_cast<float>(day), 9, 0, 0));
            solar::sun_position sun = solar::find_sun_position(r);
            if (sun.altitude < 0)
                continue;
            ++up;
            double across = sun.azimuth;
            if (chart.wanted.ranges.latitude < 0)
                across = across > 0 ? 180 - across : -180 - across;
            auto close = [&](const point& p) {
                return std::fabs(p.x - across) < 0.06 * chart.sky->x_pixel() &&
                       std::fabs(p.y - sun.altitude) < 0.06 * chart.sky->y_pixel();
            };
            EXPECT_TRUE(std::any_of(nine.front().begin(), nine.front().end(), close))
                << "day " << day;
            bool on_curve = false;
            for (const auto& curve : chart.curves("curve sunpath", {}))
                on_curve = on_curve || std::any_of(curve.begin(), curve.end(), close);
            EXPECT_TRUE(on_curve) << "day " << day;
        }
        EXPECT_EQ(std::count_if(nine.front().begin(), nine.front().end(),
                                [](const point& p) { return p.y >= 0; }),
                  static_cast<std::ptrdiff_t>(up));
    }
}

// Where the sun stands at clock time `clock` on `day`: the solar time by the longitude,
// the offset and Spencer's equation of time, from their formulas.
point sun_at_clock(const table::request& wanted, int day, double clock, double utc_offset)
{
    double b = radians(360.0 * (day - 1) / 365);
    double e = 229.18 * (0.000075 + 0.001868 * std::cos(b) - 0.032077 * std::sin(b) -
                         0.014615 * std::cos(2 * b) - 0.04089 * std::sin(2 * b));
    double solar = clock + (4 * (*wanted.longitude - 15 * utc_offset) + e) / 60;
    solar::input_set input =
        table::row_input(solar::tracking::fix, wanted.ranges.latitude, static_cast<float>(day),
                         static_cast<float>(solar), 0, 0);
    solar::results r = solar::compute(input);
    solar::sun_position sun = solar::find_sun_position(r);
    return {sun.azimuth, sun.altitude};
}

TEST(SvgSunPath, ClockHourLinesAreFigureEightsThroughTheYear)
{
    sun_path chart("-l 43.07 --longitude=-89.4 --utc-offset=-6 --clock");
    auto noon = chart.curves("curve hour-line", {{"data-hour", "12"}});
    ASSERT_EQ(noon.size(), 1u);
    const std::vector<point>& eight = noon.front();
    // Round the year: every fourth day and back to the first.
    EXPECT_EQ(eight.size(), 93u);
    EXPECT_EQ(eight.front().x, eight.back().x);
    EXPECT_EQ(eight.front().y, eight.back().y);
    double x_tolerance = 0.051 * chart.sky->x_pixel();
    double y_tolerance = 0.051 * chart.sky->y_pixel();
    for (std::size_t i = 0; i + 1 < eight.size(); ++i) {
        point expected =
            sun_at_clock(chart.wanted, 1 + 4 * static_cast<int>(i), 12, *chart.wanted.utc_offset);
        EXPECT_NEAR(eight[i].x, expected.x, x_tolerance + 1e-4) << "day " << 1 + 4 * i;
        EXPECT_NEAR(eight[i].y, expected.y, y_tolerance + 1e-4) << "day " << 1 + 4 * i;
    }
    // An eight, not a line: the equation of time moves noon by a quarter of an hour.
    auto [west, east] = std::minmax_element(
        eight.begin(), eight.end(), [](const point& a, const point& b) { return a.x < b.x; });
    EXPECT_GT(east->x - west->x, 3.0);
    // Each labelled once, at its top.
    auto labels = with_classes(*chart.root, "hour-label", {{"data-hour", "12"}});
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels.front()->text, "12");
}

// With --tz the hour lines keep the zone's civil time: each day's sun at the hour in the
// offset in force, so that the summer's line of 13 stands where the winter's of 12 would,
// an hour from the winter's line of 13; daylight saving's lines are dashed.
TEST(SvgSunPath, ZoneHourLinesKeepTheOffsetInForce)
{
    // 10 January, 9 February, 11 March in CET; 10 April to 9 July in CEST.
    sun_path chart("-l 52 --longitude 5 --tz Europe/Amsterdam --dates 2026-01-10:2026-07-10:30");
    const int winter[] = {10, 40, 70};
    const int summer[] = {100, 130, 160, 190};
    struct clock {
        const char* offset;
        double hours;
        const int* days;
        std::size_t count;
        bool dashed;
    };
    const clock clocks[] = {{"+01:00", 1, winter, 3, false}, {"+02:00", 2, summer, 4, true}};
    double x_tolerance = 0.051 * chart.sky->x_pixel();
    double y_tolerance = 0.051 * chart.sky->y_pixel();
    for (int hour : {9, 12, 13, 16}) {
        for (const clock& c : clocks) {
            SCOPED_TRACE(std::to_string(hour) + " " + c.offset);
            std::map<std::string, std::string> having = {{"data-hour", std::to_string(hour)},
                                                         {"data-offset", c.offset}};
            auto lines = chart.curves("curve hour-line", having);
            ASSERT_EQ(lines.size(), 1u);
            ASSERT_EQ(lines.front().size(), c.count);
            for (std::size_t i = 0; i < c.count; ++i) {
                point expected = sun_at_clock(chart.wanted, c.days[i], hour, c.hours);
                EXPECT_NEAR(lines.front()[i].x, expected.x, x_tolerance + 1e-4) << c.days[i];
                EXPECT_NEAR(lines.front()[i].y, expected.y, y_tolerance + 1e-4) << c.days[i];
            }
            auto paths = with_classes(*chart.root, "curve hour-line", having);
            ASSERT_EQ(paths.size(), 1u);
            EXPECT_EQ(paths.front()->has("stroke-dasharray"), c.dashed);
        }
    }
    // The summer's noon stands an hour of the sun (about 15 degrees) east of the winter's.
    auto noon = [&](const char* offset) {
        return chart.curves("curve hour-line", {{"data-hour", "12"}, {"data-offset", offset}})
            .front()
            .back();
    };
    EXPECT_LT(noon("+02:00").x, noon("+01:00").x - 10);

    // Round the year, each hour's standard time runs from autumn through the new year to
    // spring in one line, and its daylight saving from spring to autumn: every fourth day
    // of the year once, none closed on itself.
    sun_path year("-l 52 --longitude 5 --tz Europe/Amsterdam");
    for (const char* hour : {"12", "15"}) {
        std::size_t points = 0;
        for (const char* offset : {"+01:00", "+02:00"}) {
            auto line =
                year.curves("curve hour-line", {{"data-hour", hour}, {"data-offset", offset}});
            ASSERT_EQ(line.size(), 1u) << hour << offset;
            points += line.front().size();
            EXPECT_FALSE(line.front().front().x == line.front().back().x &&
                         line.front().front().y == line.front().back().y);
        }
        EXPECT_EQ(points, 92u) << hour;
    }
}

// Keeps document order, so comparing the result with a list also checks the order in which the
// labels were written.
std::vector<std::string> texts(const sun_path& chart, const std::string& classes)
{
    std::vector<std::string> words;
    for (const element* e : with_classes(*chart.root, classes))
        words.push_back(e->text);
    return words;
}

TEST(SvgSunPath, ASouthernSiteRunsFromEastThroughNorthAndTheAxisIsTheUsersFrame)
{
    sun_path south("-l -34");
    EXPECT_EQ(texts(south, "tick-label compass"),
              (std::vector<std::string>{"E", "NE", "N", "NW", "W"}));
    auto at = [](const sun_path& chart, double across) {
        for (const element* e : with_classes(*chart.root, "tick-label x"))
            if (std::fabs(chart.sky->x_of(e->number("x")) - across) < 0.1)
                return e->text;
        return std::string("(none)");
    };
    EXPECT_EQ(at(south, 0), "180\u00b0");
    EXPECT_EQ(at(south, -90), "\u221290\u00b0");
    EXPECT_EQ(at(south, 60), "120\u00b0");
    sun_path bearings("-l -34 --azimuth-origin=north");
    EXPECT_EQ(at(bearings, 0), "0\u00b0");
    EXPECT_EQ(at(bearings, -90), "90\u00b0");
    EXPECT_EQ(at(bearings, 90), "270\u00b0");
    EXPECT_EQ(at(bearings, 60), "300\u00b0");
    // The summer sun of the south, in December, stands highest at north.
    EXPECT_GT(highest(south.curves("curve sunpath", {{"data-date", "12-21"}})).y,
              highest(south.curves("curve sunpath", {{"data-date", "06-21"}})).y);

    sun_path north("-l 40 --azimuth-origin=north");
    EXPECT_EQ(texts(north, "tick-label compass"),
              (std::vector<std::string>{"NE", "E", "SE", "S", "SW", "W", "NW"}));
    EXPECT_EQ(at(north, 0), "180\u00b0");
    EXPECT_EQ(at(north, -90), "90\u00b0");
}

// Whether page point `p` lies inside the outlines (even-odd), and how far it is from
// their edges, in pixels.
struct inside_test {
    bool inside = false;
    // Larger than any distance on the page, so that the first edge replaces it. With no outlines a
    // point counts as outside and far from an edge.
    double distance = 1e9;
};

inside_test inside_outlines(const std::vector<std::vector<point>>& outlines, point p)
{
    inside_test t;
    for (const auto& outline : outlines)
        for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
            point a = outline[i], b = outline[i + 1];
            // Counts the edges crossed by a ray from p towards larger x, flipping the answer at
            // each one. Comparing both ends with the same strict test counts a shared corner once,
            // and it skips level edges, so the division is reached only when the two heights
            // differ.
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x))
                t.inside = !t.inside;
            double dx = b.x - a.x, dy = b.y - a.y;
            // How far along the edge the nearest point lies, held between its ends. For an edge
            // from 0,0 to 10,0 and p at 13,4 the raw value 1.3 becomes 1, and the distance is
            // hypot(3, 4) = 5. An edge of no length would divide by zero, so its start point is
            // used.
            double along =
                dx * dx + dy * dy > 0
                    ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0,
                                 1.0)
                    : 0.0;
            t.distance =
                std::min(t.distance, std::hypot(p.x - a.x - along * dx, p.y - a.y - along * dy));
        }
    return t;
}

TEST(SvgSunPath, TheSkyShadedBehindASurfaceIsWhereItsIncidenceAngleExceeds90)
{
    struct surface {
        const char* line;
        float latitude, tilt, azimuth;
    };
    const surface cases[] = {
        {"-l 40 --tilt 30 --azimuth 20", 40, 30, 20},
        {"-l 40 --tilt 90", 40, 90, 0},
        {"-l 40 --tilt 90 --azimuth -90", 40, 90, -90},
        {"-l -34 --tilt 60 --azimuth 180", -34, 60, 180},
        {"-l 66 --tilt 120 --azimuth 45", 66, 120, 45},
        {"-l 0 --tilt 45 --azimuth 90", 0, 45, 90},
    };
    for (const surface& c : cases) {
        SCOPED_TRACE(c.line);
        sun_path chart(c.line);
        auto shades = with_classes(*chart.root, "behind-surface");
        ASSERT_EQ(shades.size(), 1u);
        ASSERT_EQ(with_classes(*chart.root, "curve surface-edge").size(), 1u);
        auto outlines = svg_reading::subpaths((*shades.front())["d"]);
        std::size_t behind = 0, in_front = 0;
        for (int day = 1; day <= 365; day += 15)
            for (double time = 0; time < 24; time += 0.25) {
                solar::input_set input =
                    table::row_input(solar::tracking::fix, c.latitude, static_cast<float>(day),
                                     static_cast<float>(time), c.tilt, c.azimuth);
                solar::results r = solar::compute(input);
                solar::sun_position sun = solar::find_sun_position(r);
                if (!sun.azimuth_known || sun.altitude < 0.5)
                    continue;
                double across = sun.azimuth;
                if (c.latitude < 0)
                    across = across > 0 ? 180 - across : -180 - across;
                if (std::fabs(across) > chart.sky->x_high)
                    continue;
                point page{chart.sky->page_x(across), chart.sky->page_y(sun.altitude)};
                inside_test t = inside_outlines(outlines, page);
                if (t.distance < 1.5)
                    continue;
                double incidence = solar::display_degrees(r.incidence_angle, r.deg_to_rad);
                EXPECT_EQ(t.inside, incidence > 90)
                    << "day " << day << " at " << time << ": incidence " << incidence;
                (t.inside ? behind : in_front) += 1;
            }
        EXPECT_GT(behind, 20u);
        EXPECT_GT(in_front, 20u);
    }
}

TEST(SvgSunPath, DaysBelowTheHorizonAreNamedNotDrawnAndTheLegendListsWhatIsDrawn)
{
    sun_path arctic("-l 75");
    std::set<std::string> drawn;
    for (const element* path : with_classes(*arctic.root, "curve sunpath"))
        drawn.insert((*path)["data-date"]);
    EXPECT_EQ(drawn, (std::set<std::string>{"02-21", "03-21", "04-21", "05-21", "06-21"}));
    std::string note;
    for (const element* e : with_classes(*arctic.root, "legend-note"))
        for (const auto& child : e->children)
            note += child->text + " ";
    EXPECT_NE(note.find("21\u00a0Dec"), std::string::npos) << note;
    EXPECT_NE(note.find("21\u00a0Jan\u00a0/\u00a021\u00a0Nov"), std::string::npos) << note;
    EXPECT_EQ(svg_reading::legend_entries(*arctic.root),
              (std::set<std::string>{"day-path", "hour-line"}));
    EXPECT_TRUE(with_classes(*arctic.root, "behind-surface").empty());

    sun_path roof("-l 40 --tilt 30");
    EXPECT_EQ(svg_reading::legend_entries(*roof.root),
              (std::set<std::string>{"day-path", "hour-line", "behind", "surface-edge"}));
    EXPECT_TRUE(with_classes(*roof.root, "legend-note").empty());
    // A tracking code draws no surface.
    EXPECT_TRUE(with_classes(*sun_path("-l 40 --tilt 30 -c ns").root, "behind-surface").empty());
}

TEST(SvgSunPath, TheDaysGivenAreDrawnEachLabelledWithItsDate)
{
    sun_path dated("-l 52 --dates 2026-06-20:2026-06-22");
    std::vector<std::string> dates;
    for (const element* path : with_classes(*dated.root, "curve sunpath"))
        dates.push_back((*path)["data-date"]);
    EXPECT_EQ(dates, (std::vector<std::string>{"2026-06-20", "2026-06-21", "2026-06-22"}));
    EXPECT_EQ(texts(dated, "day-label"), dates);

    sun_path days("-l 52 --days 100:300:100");
    std::vector<std::string> numbers;
    for (const element* path : with_classes(*days.root, "curve sunpath")) {
        numbers.push_back((*path)["data-day"]);
        EXPECT_FALSE(path->has("data-date"));
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"100", "200", "300"}));
    EXPECT_EQ(texts(days, "day-label"),
              (std::vector<std::string>{"day 100", "day 200", "day 300"}));
}

// "#rrggbb" as its red and blue channels.
std::pair<int, int> red_and_blue(const std::string& colour)
{
    return {std::stoi(colour.substr(1, 2), nullptr, 16),
            std::stoi(colour.substr(5, 2), nullptr, 16)};
}

TEST(SvgSunPath, ADaysColourRunsFromBlueForTheLowSunToRedForTheHighAndLabelsIt)
{
    // The summer solstice of each hemisphere first, its winter one last.
    const std::pair<const char*, std::vector<const char*>> sites[] = {
        {"-l 43", {"06-21", "05-21", "04-21", "03-21", "02-21", "01-21", "12-21"}},
        {"-l -34", {"12-21", "01-21", "02-21", "03-21", "04-21", "05-21", "06-21"}},
    };
    for (const auto& [line, summer_first] : sites) {
        SCOPED_TRACE(line);
        sun_path chart(line);
        std::vector<std::string> colours;
        for (const char* date : summer_first) {
            auto paths = with_classes(*chart.root, "curve sunpath", {{"data-date", date}});
            ASSERT_EQ(paths.size(), 1u) << date;
            colours.push_back((*paths.front())["stroke"]);
        }
        // Redder with each day of a higher sun.
        for (std::size_t i = 1; i < colours.size(); ++i)
            EXPECT_LT(red_and_blue(colours[i]).first, red_and_blue(colours[i - 1]).first)
                << summer_first[i];
        auto [summer_red, summer_blue] = red_and_blue(colours.front());
        auto [winter_red, winter_blue] = red_and_blue(colours.back());
        EXPECT_GT(summer_red, summer_blue);
        EXPECT_LT(winter_red, winter_blue);
        std::set<std::string> label_colours;
        for (const element* label : with_classes(*chart.root, "day-label", {}))
            label_colours.insert((*label)["fill"]);
        EXPECT_EQ(label_colours, std::set<std::string>(colours.begin(), colours.end()));
    }
}

TEST(SvgSunPath, TheSitesHorizonIsASilhouetteUnderThePathsAtTheSkylinesElevation)
{
    // A skyline as compass bearings: 20 degrees high in the east, 4 in the west, 16 due
    // north and 10 due south.
    irradiance::horizon_profile skyline{{{0, 16}, {90, 20}, {180, 10}, {270, 4}}, {}};
    // East stands at -90 on either hemisphere's axis, west at 90, and the middle is
    // south (north of the equator) or north (south of it); between them the skyline is
    // linear in the bearing.
    struct site {
        const char* line;
        double middle, east_of_middle, west_of_middle;
    };
    for (const site& s : {site{"-l 52", 10, 15, 7}, site{"-l -34", 16, 18, 10},
                          site{"-l 52 --azimuth-origin=north", 10, 15, 7}}) {
        SCOPED_TRACE(s.line);
        table::chart::chart_extras extras;
        extras.horizon = skyline;
        sun_path chart(s.line, extras);
        auto shapes = chart.curves("horizon", {});
        ASSERT_EQ(shapes.size(), 1u);
        const auto& outline = shapes.front();
        // Closed below the horizon line, from the axis's left end to its right.
        EXPECT_EQ(outline.front().x, outline.back().x);
        EXPECT_NEAR(outline.front().x, chart.sky->x_low, 1e-6);
        EXPECT_LE(outline.front().y, 1e-6);
        auto edges = chart.curves("horizon-edge", {});
        ASSERT_EQ(edges.size(), 1u);
        auto elevation_at = [&](double across) {
            for (std::size_t i = 0; i + 1 < edges.front().size(); ++i) {
                const point& a = edges.front()[i];
                const point& b = edges.front()[i + 1];
                if (a.x <= across && across <= b.x)
                    return a.y + (b.y - a.y) * (across - a.x) / (b.x - a.x);
            }
            return -1000.0;
        };
        double tolerance = 2 * chart.sky->y_pixel();
        EXPECT_NEAR(elevation_at(-90), 20, tolerance);
        EXPECT_NEAR(elevation_at(0), s.middle, tolerance);
        EXPECT_NEAR(elevation_at(90), 4, tolerance);
        EXPECT_NEAR(elevation_at(-45), s.east_of_middle, tolerance);
        EXPECT_NEAR(elevation_at(45), s.west_of_middle, tolerance);
        EXPECT_EQ(svg_reading::legend_entries(*chart.root).count("horizon"), 1u);
    }
    sun_path bare("-l 52");
    EXPECT_TRUE(with_classes(*bare.root, "horizon").empty());
    EXPECT_EQ(svg_reading::legend_entries(*bare.root).count("horizon"), 0u);
}

// The words of the legend's notes.
std::string note_of(const sun_path& chart)
{
    std::string note;
    for (const element* e : with_classes(*chart.root, "legend-note"))
        for (const auto& child : e->children)
            note += child->text + " ";
    return note;
}

TEST(SvgSunPath, AtAPoleADayOfSunIsALevelLineAtItsAltitudeNotADayBelow)
{
    // The sun circles the sky at the declination's altitude; its azimuth is undefined.
    struct pole {
        const char* line;
        const char* summer; // the solstice with the sun up
        const char* winter; // and the one without
        double sign;
    };
    for (const pole& p :
         {pole{"-l 90", "06-21", "12-21", 1}, pole{"-l 89.99995", "06-21", "12-21", 1},
          pole{"-l -90", "12-21", "06-21", -1}}) {
        SCOPED_TRACE(p.line);
        sun_path chart(p.line);
        auto summer =
            with_classes(*chart.root, "curve sunpath level-course", {{"data-date", p.summer}});
        ASSERT_EQ(summer.size(), 1u);
        double day = (*summer.front()).number("data-day");
        double altitude = p.sign * cooper(day);
        EXPECT_NEAR((*summer.front()).number("data-altitude"), altitude, 0.01);
        auto lines = chart.curves("curve sunpath level-course", {{"data-date", p.summer}});
        ASSERT_EQ(lines.size(), 1u);
        // Level, all round the sky.
        EXPECT_EQ(chart.sky->x_low, -180);
        EXPECT_EQ(chart.sky->x_high, 180);
        EXPECT_NEAR(lines.front().front().x, chart.sky->x_low, 1e-6);
        EXPECT_NEAR(lines.front().back().x, chart.sky->x_high, 1e-6);
        for (const point& at : lines.front())
            EXPECT_NEAR(at.y, altitude, chart.sky->y_pixel());
        std::string note = note_of(chart);
        EXPECT_EQ(note.find(std::string("21\u00a0") + (p.sign > 0 ? "Jun" : "Dec")),
                  std::string::npos)
            << note;
        EXPECT_NE(note.find(std::string("21\u00a0") + (p.sign > 0 ? "Dec" : "Jun")),
                  std::string::npos)
            << note;
        EXPECT_TRUE(
            with_classes(*chart.root, "curve sunpath level-course", {{"data-date", p.winter}})
                .empty());
        EXPECT_EQ(svg_reading::legend_entries(*chart.root).count("level-course"), 1u);
        EXPECT_EQ(svg_reading::legend_entries(*chart.root).count("day-path"), 0u);
        auto labels = texts(chart, "day-label");
        EXPECT_NE(std::find_if(labels.begin(), labels.end(),
                               [&](const std::string& l) {
                                   return l.find(" all day") != std::string::npos;
                               }),
                  labels.end());
    }
    // Off the pole the paths are the sun's own.
    EXPECT_TRUE(with_classes(*sun_path("-l 89").root, "level-course").empty());
}

TEST(SvgSunPath, TheSurfacesAzimuthIsGivenInTheConventionOfTheAxis)
{
    auto subtitles = [](const sun_path& chart) {
        std::string words;
        for (const element* e : with_classes(*chart.root, "subtitle"))
            words += e->text + "\n";
        return words;
    };
    sun_path compass("-l 43 --azimuth-origin=north --tilt 90 --azimuth 135");
    std::string words = subtitles(compass);
    EXPECT_NE(words.find("azimuth 135\u00b0 (a compass bearing: 0 north, 90 east)"),
              std::string::npos)
        << words;
    EXPECT_EQ(words.find("due south"), std::string::npos) << words;
    sun_path south("-l 43 --tilt 90 --azimuth -45");
    words = subtitles(south);
    EXPECT_NE(words.find("azimuth \u221245\u00b0 (0 due south, east negative)"), std::string::npos)
        << words;
}

} // namespace
