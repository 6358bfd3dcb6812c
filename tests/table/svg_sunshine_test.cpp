// The charts of a weather file's sunshine, read back from their SVG: the months' bars
// stand as high as the sums of the records and the legend gives the year's, the
// carpet's cells take the colour of the step of the scale their record's value falls in
// and its sunrise and sunset lines lie where the records put them, and the orientation
// chart marks the best surface of the sweep, with contour lines that run where the
// sweep's values cross their level.
#include "table/chart/sunshine.hpp"

#include "scratch.hpp"
#include "sunshine_year.hpp"
#include "svg_reading.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using svg_reading::element;
using svg_reading::plot_area;
using svg_reading::with_classes;
using table::chart::sunshine_kind;
using table::chart::sunshine_record;

// Renders one chart and keeps both its SVG text and the parsed tree the tests search. svg has to
// stay declared before root: members are initialised in the order of their declaration, and root
// is parsed from svg.
struct chart {
    chart(sunshine_kind kind, const std::vector<sunshine_record>& records,
          table::chart::sunshine_input input = {})
        : svg(table_test::sunshine_chart(kind, records, std::move(input))),
          root(svg_reading::parse(svg))
    {
    }
    std::string svg;
    std::unique_ptr<element> root;
};

// Works depth first: an element's own text, then each child's after a space. Words split over
// nested elements thus come out as one string that can be searched, though empty elements leave
// extra spaces in it.
std::string all_text(const element& e)
{
    std::string words = e.text;
    for (const auto& child : e.children)
        words += " " + all_text(*child);
    return words;
}

// Reading stops at the first thing that is not a number, so the values must be separated by white
// space alone. Empty text gives an empty vector.
std::vector<double> numbers_in(const std::string& text)
{
    std::istringstream in(text);
    std::vector<double> values;
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

// Whether `step` is 1, 2 or 5 times a power of ten.
bool one_two_five(double step)
{
    // The 1e-12 keeps an exact power of ten whose logarithm rounds to just under a whole number
    // from falling a decade too low, which would make its factor 10. A step of 200 gives power 100
    // and factor 2. A step of 0, from two equal labels, gives NaN and is refused.
    double power = std::pow(10.0, std::floor(std::log10(step) + 1e-12));
    double factor = step / power;
    return std::fabs(factor - 1) < 1e-9 || std::fabs(factor - 2) < 1e-9 ||
           std::fabs(factor - 5) < 1e-9;
}

// The steps between the labels of class `classes`, read as numbers.
std::vector<double> label_steps(const element& root, const std::string& classes)
{
    std::vector<double> values;
    for (const element* e : with_classes(root, classes))
        values.push_back(std::stod(e->text));
    // Sorting makes the steps independent of the order the labels are drawn in and keeps them from
    // being negative. Fewer than two labels give no steps, which is why callers assert a least
    // count before they loop.
    std::sort(values.begin(), values.end());
    std::vector<double> steps;
    for (std::size_t i = 1; i < values.size(); ++i)
        steps.push_back(values[i] - values[i - 1]);
    return steps;
}

// The year's sums by surface and month, and the horizontal's, added up here.
struct expected_sums {
    // Keyed by the records' surface number. A surface's twelve sums start at zero when it is first
    // looked up, so adding to them needs no set-up.
    std::map<std::size_t, std::array<double, 12>> surfaces;
    std::array<double, 12> ghi{};
};

expected_sums sums_of(const std::vector<sunshine_record>& records)
{
    expected_sums sums;
    for (const sunshine_record& r : records) {
        if (!r.has_data)
            continue;
        auto month = static_cast<std::size_t>(r.month - 1);
        // Value times interval over 1000 gives kWh/m²: a value of 500 over an interval of 1 adds
        // 0.5.
        sums.surfaces[r.surface][month] += r.value * r.interval / 1000;
        // The horizontal's irradiance is taken from surface 0's records alone. Added for every
        // surface, a chart of two would count it twice.
        if (r.surface == 0)
            sums.ghi[month] += r.ghi * r.interval / 1000;
    }
    return sums;
}

TEST(SvgMonths, EachBarStandsAsHighAsItsMonthsSumAndTheLegendGivesTheYears)
{
    auto records = table_test::clear_sky_year({52, {{35, 0}, {90, -90}}, 1});
    // A missing record counts for nothing.
    for (std::size_t i = 4000; i < 4100; ++i)
        records[i].has_data = false;
    // Summed after the hundred records are marked missing, so that the expected sums leave out the
    // same records as the chart.
    expected_sums sums = sums_of(records);
    chart months(sunshine_kind::months, records, {{}, {"roof", "east wall"}, "here", "2025"});
    plot_area plot = svg_reading::plot_area_of(*months.root, "months");
    // "0" and "1" are surface numbers, which also index the expected sums and name the legend
    // entries; "ghi" has sums of its own and must not reach std::stoul.
    for (const std::string series : {"0", "1", "ghi"}) {
        SCOPED_TRACE(series);
        auto groups = with_classes(*months.root, "bars", {{"data-series", series}});
        ASSERT_EQ(groups.size(), 1u);
        const auto& bars = groups.front()->children;
        ASSERT_EQ(bars.size(), 12u);
        double year = 0;
        for (std::size_t m = 0; m < 12; ++m) {
            double want = series == "ghi" ? sums.ghi[m] : sums.surfaces[std::stoul(series)][m];
            year += want;
            const element& bar = *bars[m];
            EXPECT_NEAR(bar.number("data-kwh"), want, 1e-9 * want);
            // SVG's y grows downwards, so a bar's y is its top and carries the sum, while y plus
            // height is its foot and must lie on zero. Both may be off by what one pixel is worth
            // on the axis.
            EXPECT_NEAR(plot.y_of(bar.number("y")), want, plot.y_pixel());
            EXPECT_NEAR(plot.y_of(bar.number("y") + bar.number("height")), 0, plot.y_pixel());
            // Within its month, beside the others of the month.
            EXPECT_GE(plot.x_of(bar.number("x")), static_cast<double>(m));
            EXPECT_LE(plot.x_of(bar.number("x") + bar.number("width")), m + 1.0);
        }
        auto entries =
            with_classes(*months.root, "legend-entry",
                         {{"data-entry", series == "ghi" ? "ghi" : "surface-" + series}});
        ASSERT_EQ(entries.size(), 1u);
        std::string words = all_text(*entries.front());
        std::string shown = std::to_string(static_cast<long>(std::lround(year)));
        // The colon and space before the number make the match start at its first digit: without
        // them an expected 234 would also be found in 1234.
        EXPECT_NE(words.find(": " + shown + "\u00a0kWh/m\u00b2 a year"), std::string::npos)
            << words;
    }
    // The axis fits the highest bar with a round step.
    double highest = 0;
    for (const auto& [surface, by_month] : sums.surfaces)
        for (double v : by_month)
            highest = std::max(highest, v);
    // Together the two bounds make the highest of the surfaces' bars fit and still fill more than
    // two thirds of the axis.
    EXPECT_GE(plot.y_high, highest);
    EXPECT_LT(plot.y_high, highest * 1.5);
    std::vector<double> steps = label_steps(*months.root, "tick-label energy");
    ASSERT_GE(steps.size(), 3u);
    for (double step : steps)
        EXPECT_TRUE(one_two_five(step)) << step;
}

TEST(SvgMonths, RecordsShorterThanAnHourAreWeightedByTheirInterval)
{
    auto hourly = table_test::clear_sky_year({-34, {{20, 180}}, 1});
    auto quarters = table_test::clear_sky_year({-34, {{20, 180}}, 4});
    chart a(sunshine_kind::months, hourly);
    chart b(sunshine_kind::months, quarters);
    // The second year has four records for each one of the first, so sums that ignored the
    // interval would come out about four times as high. The 2 % allows for the sun being sampled
    // at other instants.
    for (const std::string series : {"0", "ghi"}) {
        auto bars_a = with_classes(*a.root, "bars", {{"data-series", series}}).front();
        auto bars_b = with_classes(*b.root, "bars", {{"data-series", series}}).front();
        for (std::size_t m = 0; m < 12; ++m)
            EXPECT_NEAR(bars_b->children[m]->number("data-kwh"),
                        bars_a->children[m]->number("data-kwh"),
                        0.02 * bars_a->children[m]->number("data-kwh"))
                << series << " month " << m + 1;
    }
}

// The carpet's cell over (day, hour), and the scale step holding `value`.
const element* cell_at(const element& root, int day, double hour)
{
    // The first cell that matches is returned, or null if none does. A cell's days include both
    // ends, so one day may be written as the same number twice, while its hours leave out the end:
    // hour 12 belongs to the cell that starts at 12. Both attributes must hold two numbers, as
    // they are indexed unchecked.
    for (const element* cell : with_classes(root, "cell")) {
        std::vector<double> days = numbers_in((*cell)["data-days"]);
        std::vector<double> hours = numbers_in((*cell)["data-hours"]);
        if (days[0] <= day && day <= days[1] && hours[0] <= hour && hour < hours[1])
            return cell;
    }
    return nullptr;
}

std::string step_colour(const element& root, double value)
{
    // A step holds its low end but not its high one, so a value on a border takes the upper step's
    // colour. Values outside the scale take the nearest end's colour, and so does one equal to the
    // very top. This needs at least one step, drawn in rising order.
    auto steps = with_classes(root, "scale-step");
    for (const element* step : steps)
        if (step->number("data-low") <= value && value < step->number("data-high"))
            return (*step)["fill"];
    return value < steps.front()->number("data-low") ? (*steps.front())["fill"]
                                                     : (*steps.back())["fill"];
}

// The fill of the swatch of a legend entry.
std::string swatch_of(const element& root, const std::string& entry)
{
    // A missing or repeated entry gives a text in brackets instead of a colour, so that the
    // caller's comparison fails and its message says which entry was at fault.
    auto entries = with_classes(root, "legend-entry", {{"data-entry", entry}});
    if (entries.size() != 1)
        return "(no entry " + entry + ")";
    for (const auto& child : entries.front()->children)
        if (child->name == "rect")
            return (*child)["fill"];
    return "(no swatch)";
}

TEST(SvgCarpet, EachCellTakesTheColourOfItsRecordsStepAndTheSunTimesAreDrawn)
{
    auto records = table_test::clear_sky_year({52, {{35, 0}}, 1});
    // With one surface and one record an hour, a record's index is its day counted from 0, times
    // 24, plus its hour. Days on the chart count from 1, so this record is looked up below as day
    // 173.
    records[172 * 24 + 12].has_data = false; // 22 June, 12:00
    records[10 * 24 + 11].shaded = true;     // 11 January, 11:00
    chart carpet(sunshine_kind::carpet, records);
    plot_area plot = svg_reading::plot_area_of(*carpet.root, "carpet");
    EXPECT_EQ(plot.x_low, 1);
    EXPECT_EQ(plot.x_high, 366); // 365 days: no 29 February
    EXPECT_EQ(plot.y_low, 0);
    EXPECT_EQ(plot.y_high, 24);
    auto steps = with_classes(*carpet.root, "scale-step");
    ASSERT_GE(steps.size(), 8u);
    double top = steps.back()->number("data-high");
    // 97 is four days and one hour, so each sample falls an hour later in the day than the last
    // and the 91 samples pass through all the hours. Neither altered record, 4140 or 251, is a
    // multiple of 97, so their special fills stay out of this loop.
    for (std::size_t i = 0; i < records.size(); i += 97) {
        const sunshine_record& r = records[i];
        int day = static_cast<int>(i / 24) + 1;
        // The middle of the hour is asked for, which keeps the lookup off the border between two
        // cells.
        const element* cell = cell_at(*carpet.root, day, r.hour + 0.5);
        ASSERT_NE(cell, nullptr) << "day " << day << " hour " << r.hour;
        EXPECT_EQ((*cell)["fill"], step_colour(*carpet.root, r.value))
            << "day " << day << " hour " << r.hour << " value " << r.value;
        EXPECT_LE(r.value, top);
    }
    const element* missing = cell_at(*carpet.root, 173, 12.5);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ((*missing)["data-missing"], "1");
    EXPECT_EQ((*missing)["fill"], swatch_of(*carpet.root, "no-data"));
    const element* shaded = cell_at(*carpet.root, 11, 11.5);
    ASSERT_NE(shaded, nullptr);
    EXPECT_EQ((*shaded)["data-shaded"], "1");
    EXPECT_EQ((*shaded)["fill"], swatch_of(*carpet.root, "shaded"));
    // A shaded record keeps its value; this makes sure the cell shows the shading and not the
    // colour that value would have.
    EXPECT_NE((*shaded)["fill"], step_colour(*carpet.root, records[10 * 24 + 11].value));
    EXPECT_EQ(svg_reading::legend_entries(*carpet.root),
              (std::set<std::string>{"colour-scale", "sun-times", "shaded", "no-data"}));

    for (const char* which : {"sunrise", "sunset"}) {
        auto paths = with_classes(*carpet.root, std::string("curve ") + which);
        ASSERT_EQ(paths.size(), 1u);
        auto lines = svg_reading::subpaths((*paths.front())["d"]);
        // One subpath of 365 points means a line without a break, with a point for each day, so a
        // point's index is its day counted from 0.
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines.front().size(), 365u);
        for (std::size_t day = 0; day < 365; day += 30) {
            const sunshine_record& r = records[day * 24];
            const auto& p = lines.front()[day];
            // A day's column runs from its number to the next, so the point for index 0, day 1,
            // sits at the column's middle, 1.5.
            EXPECT_NEAR(plot.x_of(p.x), day + 1.5, plot.x_pixel());
            // The fifth letter tells the two names apart: 'i' in sunrise, 'e' in sunset.
            EXPECT_NEAR(plot.y_of(p.y), which[4] == 'i' ? r.sunrise : r.sunset, plot.y_pixel());
        }
    }
}

TEST(SvgCarpet, AMinuteYearDrawsABoundedGridAndALeapDayItsOwnColumn)
{
    auto minutes = table_test::clear_sky_year({52, {{35, 0}}, 60});
    ASSERT_EQ(minutes.size(), 525600u);
    // One more day, 29 February, at noon only.
    sunshine_record leap = minutes[59 * 1440 + 720];
    leap.month = 2;
    leap.day = 29;
    minutes.push_back(leap);
    chart carpet(sunshine_kind::carpet, minutes);
    EXPECT_EQ(svg_reading::plot_area_of(*carpet.root, "carpet").x_high, 367);
    EXPECT_LT(carpet.svg.size(), 2'000'000u);
    // At most 144 rows of cells a day, each of ten minutes.
    std::set<std::string> rows;
    for (const element* cell : with_classes(*carpet.root, "cell"))
        rows.insert((*cell)["data-hours"]);
    // Ten-minute rows make 24 × 6 = 144. The lower bound refuses a much coarser grid: rows of a
    // quarter of an hour would number 96.
    EXPECT_LE(rows.size(), 144u);
    EXPECT_GE(rows.size(), 100u);
    // Day 60 is 29 February once the leap day has a column, and 12.05 is three minutes past noon,
    // inside the first ten-minute cell after it. At 6.05 that day has no record, so the cell there
    // must be marked missing.
    const element* leap_cell = cell_at(*carpet.root, 60, 12.05);
    ASSERT_NE(leap_cell, nullptr);
    EXPECT_EQ((*leap_cell)["fill"], step_colour(*carpet.root, leap.value));
    EXPECT_EQ((*cell_at(*carpet.root, 60, 6.05))["data-missing"], "1");
}

// A sweep whose sum peaks at tilt 40, azimuth 10 and falls off as an ellipse.
std::vector<sunshine_record> bowl_sweep(double step)
{
    std::vector<sunshine_record> records;
    // The step must divide 90 and be exact as a double, or the loops would miss the far edge. It
    // must also put a node on tilt 40 and azimuth 10, or the peak would not be among the surfaces;
    // 5 and 10 do both.
    for (double tilt = 0; tilt <= 90; tilt += step)
        for (double azimuth = -90; azimuth <= 90; azimuth += step) {
            sunshine_record r;
            r.has_data = true;
            r.tilt = tilt;
            r.azimuth = azimuth;
            r.interval = 1;
            // Two records a surface: the chart adds them up.
            r.value = 500 * 1000 - (std::pow(tilt - 40, 2) + std::pow((azimuth - 10) / 2, 2)) * 100;
            records.push_back(r);
            records.push_back(r);
        }
    return records;
}

double bowl(double tilt, double azimuth)
{
    // The sum of a surface's two records in kWh/m²: each gives 500 at the peak and loses 0.1 per
    // unit of the squared distance, hence 1000 and 0.2. Ten degrees of tilt off the peak cost 20,
    // as do twenty of azimuth.
    return 1000 - (std::pow(tilt - 40, 2) + std::pow((azimuth - 10) / 2, 2)) * 0.2;
}

TEST(SvgOrientation, TheBestSurfaceIsMarkedWithItsSumAndEachCellIsTheSweeps)
{
    auto records = bowl_sweep(10);
    chart sweep(sunshine_kind::orientation, records);
    auto best = with_classes(*sweep.root, "best");
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(best.front()->number("data-tilt"), 40);
    EXPECT_EQ(best.front()->number("data-azimuth"), 10);
    EXPECT_NEAR(best.front()->number("data-kwh"), 1000, 1e-9);
    plot_area plot = svg_reading::plot_area_of(*sweep.root, "sweep");
    auto marker = svg_reading::subpaths((*best.front())["d"]).front();
    // The marker's centre is taken midway between points 1 and 3 across and between points 0 and 2
    // upwards, so this check depends on the order in which the path draws its corners.
    EXPECT_NEAR(plot.x_of((marker[1].x + marker[3].x) / 2), 10, plot.x_pixel());
    EXPECT_NEAR(plot.y_of((marker[0].y + marker[2].y) / 2), 40, plot.y_pixel());
    auto labels = with_classes(*sweep.root, "best-label");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels.front()->text,
              "best: tilt 40\u00b0, azimuth 10\u00b0, 1000\u00a0kWh/m\u00b2 a year");

    std::vector<double> steps = label_steps(*sweep.root, "scale-label");
    ASSERT_GE(steps.size(), 2u);
    for (double step : steps)
        EXPECT_TRUE(one_two_five(step)) << step;

    auto cells = with_classes(*sweep.root, "cell");
    // Ten tilts from 0 to 90 by nineteen azimuths from -90 to 90: one cell a surface, although
    // each has two records.
    EXPECT_EQ(cells.size(), 10u * 19u);
    for (const element* cell : cells) {
        double tilt = cell->number("data-tilt");
        double azimuth = cell->number("data-azimuth");
        EXPECT_NEAR(cell->number("data-kwh"), bowl(tilt, azimuth), 1e-9);
        EXPECT_EQ((*cell)["fill"], step_colour(*sweep.root, cell->number("data-kwh")));
        // Centred on its surface, a step wide.
        double middle = plot.x_of(cell->number("x") + cell->number("width") / 2);
        EXPECT_NEAR(middle, azimuth, 2 * plot.x_pixel());
        // Cells at the sweep's edge are as wide as the rest: the one at azimuth -90 reaches from
        // -95 to -85, so the plot extends beyond the sweep's outermost surfaces.
        EXPECT_NEAR(cell->number("width") * plot.x_pixel(), 10, 2 * plot.x_pixel());
    }
}

TEST(SvgOrientation, ContourLinesRunWhereTheSumsCrossTheirLevelClosedOrToTheEdge)
{
    // A finer sweep than the other tests use, because a straight line between nodes departs from
    // the curved bowl. Over 5 degrees of tilt that is at most 0.2 × 2.5² = 1.25, within the
    // tolerance of 3 below; over 10 degrees it would be 5.
    chart sweep(sunshine_kind::orientation, bowl_sweep(5));
    plot_area plot = svg_reading::plot_area_of(*sweep.root, "sweep");
    auto contours = with_classes(*sweep.root, "contour");
    ASSERT_GE(contours.size(), 3u);
    // Both kinds of line are expected from this bowl. Its nearest edges, tilt 0 and azimuth 90,
    // each lie 320 below the peak, so levels above 680 close round the top and lower ones run into
    // an edge.
    std::size_t closed = 0;
    std::size_t open = 0;
    for (const element* contour : contours) {
        double level = contour->number("data-level");
        // Round levels: 1, 2 or 5 times a power of ten.
        double power = std::pow(10.0, std::floor(std::log10(level)));
        double factor = level / power;
        EXPECT_TRUE(std::fabs(factor - std::round(factor)) < 1e-9) << level;
        for (const auto& line : svg_reading::subpaths((*contour)["d"])) {
            ASSERT_GE(line.size(), 2u);
            for (const auto& p : line) {
                double azimuth = plot.x_of(p.x);
                double tilt = plot.y_of(p.y);
                EXPECT_GE(tilt, -plot.y_pixel());
                EXPECT_LE(tilt, 90 + plot.y_pixel());
                EXPECT_GE(azimuth, -90 - plot.x_pixel());
                EXPECT_LE(azimuth, 90 + plot.x_pixel());
                // Between the nodes the bowl is curved: within a few kWh/m² of the level.
                EXPECT_NEAR(bowl(tilt, azimuth), level, 3) << tilt << " " << azimuth;
            }
            // The edge meant is that of the sweep's surfaces, tilt 0 or 90 and azimuth -90 or 90,
            // where the values to interpolate between end.
            auto on_edge = [&](const svg_reading::point& p) {
                double azimuth = plot.x_of(p.x);
                double tilt = plot.y_of(p.y);
                return std::fabs(tilt) < 2 * plot.y_pixel() ||
                       std::fabs(tilt - 90) < 2 * plot.y_pixel() ||
                       std::fabs(std::fabs(azimuth) - 90) < 2 * plot.x_pixel();
            };
            // A line counts as a loop only if its last point repeats the first exactly; any other
            // must both start and end on the edge, so a line that breaks off inside the sweep
            // fails.
            bool loop = line.front().x == line.back().x && line.front().y == line.back().y;
            if (loop)
                ++closed;
            else {
                ++open;
                EXPECT_TRUE(on_edge(line.front()) && on_edge(line.back()));
            }
        }
    }
    // The bowl's inner levels go round its top, the outer ones meet the sweep's edge.
    EXPECT_GE(closed, 1u);
    EXPECT_GE(open, 1u);
}

bool have(const char* tool)
{
    // The shell's own lookup answers through its exit status, and its output is thrown away. The
    // name goes into the command unquoted, so it must be a plain word.
    std::string command = "command -v ";
    command += tool;
    command += " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(SvgSunshine, EachChartIsWellFormedAndRendersAtItsSize)
{
    for (const auto& [tool, package] :
         {std::pair{"xmllint", "libxml2-utils"}, std::pair{"rsvg-convert", "librsvg2-bin"}})
        if (!have(tool))
            GTEST_SKIP() << tool << " is not installed (Debian package " << package
                         << "): the charts are checked with xmllint and rsvg-convert";
    auto year = table_test::clear_sky_year({-34, {{30, 180}, {90, 90}}, 2});
    auto sweep = bowl_sweep(10);
    const std::pair<sunshine_kind, const std::vector<sunshine_record>*> charts[] = {
        {sunshine_kind::months, &year},
        {sunshine_kind::carpet, &year},
        {sunshine_kind::orientation, &sweep}};
    // Matched to the charts above by index, as width and height in pixels: the months' chart, for
    // one, must come out at 1000 by 600.
    const std::pair<int, int> sizes[] = {{1000, 600}, {1000, 640}, {1000, 680}};
    for (std::size_t i = 0; i < std::size(charts); ++i) {
        SCOPED_TRACE(i);
        table_test::scratch dir;
        {
            // The inner block closes the stream, so the whole file is written out before the tools
            // read it.
            std::ofstream out(dir.file("chart.svg"), std::ios::binary);
            out << table_test::sunshine_chart(charts[i].first, *charts[i].second, {});
        }
        std::string command = "cd '";
        command += dir.path.string();
        // The chain stops at the first failure, so a status of 0 means the file was entered,
        // parsed as XML and rendered.
        command += "' && xmllint --noout chart.svg && rsvg-convert chart.svg -o chart.png";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::string png = table_test::contents(dir.file("chart.png"));
        // A PNG begins with an 8-byte signature, then the header chunk's length and type at 4
        // bytes each. The width thus starts at byte 16 and the height at byte 20, and 24 bytes
        // must be there to read both.
        ASSERT_GT(png.size(), 24u);
        auto word = [&](std::size_t at) {
            int value = 0;
            // The four bytes come highest first: 0, 0, 3, 232 make 3 × 256 + 232 = 1000. The cast
            // to unsigned char keeps a byte above 127 from turning negative and spoiling the
            // higher bits where char is signed.
            for (std::size_t k = 0; k < 4; ++k)
                value = value << 8 | static_cast<unsigned char>(png[at + k]);
            return value;
        };
        EXPECT_EQ(std::pair(word(16), word(20)), sizes[i]);
    }
}

} // namespace
