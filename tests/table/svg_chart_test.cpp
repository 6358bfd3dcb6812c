// The day and year charts, read back from their SVG: every point of a curve in colour
// is a row of the table in daylight and in front of the surface, the axes fit what is
// drawn in colour, the Rb axis covers the daytime values, the legend lists what is
// drawn, the year axis has its months, and a curve of many rows keeps a few points per
// pixel column and the same picture.
#include "table/chart/chart.hpp"
#include "table/cli/options.hpp"
#include "table/output/output.hpp"
#include "table/output/progress.hpp"

#include "command_line.hpp"
#include "scratch.hpp"
#include "svg_reading.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using svg_reading::element;
using svg_reading::has_class;
using svg_reading::plot_area;
using svg_reading::with_classes;

using table_test::request_of;

// The rows of a table, as every writer is given them.
class collected final : public table::row_writer {
public:
    void begin() override {}
    void row(const table::table_row& row) override { rows.push_back(row); }
    void end() override {}
    std::vector<table::table_row> rows;
};

std::vector<table::table_row> rows_of(const table::request& wanted)
{
    collected all;
    table::progress none(0, false, table::progress::clock::now());
    table::write_rows(wanted.ranges, all, none);
    return all.rows;
}

std::string chart_of(const table::request& wanted)
{
    table_test::scratch dir;
    {
        table::output out(dir.file("chart.svg"));
        table::progress none(0, false, table::progress::clock::now());
        auto writer = table::chart::make_writer(out, wanted, {}, {});
        table::write_rows(wanted.ranges, *writer, none);
        out.commit();
    }
    return table_test::contents(dir.file("chart.svg"));
}

struct chart {
    explicit chart(const std::string& line)
        : wanted(request_of(line + " -f svg")), rows(rows_of(wanted)), svg(chart_of(wanted)),
          root(svg_reading::parse(svg)), angles(svg_reading::plot_area_of(*root, "angles")),
          rb(svg_reading::plot_area_of(*root, "rb"))
    {
    }

    table::request wanted;
    std::vector<table::table_row> rows;
    std::string svg;
    std::unique_ptr<element> root;
    plot_area angles;
    plot_area rb;
};

float incidence_of(const table::table_row& r)
{
    return solar::display_degrees(r.results.incidence_angle, r.results.deg_to_rad);
}
float zenith_of(const table::table_row& r)
{
    return solar::display_degrees(r.results.zenith_angle, r.results.deg_to_rad);
}
bool in_colour(const table::table_row& r) { return zenith_of(r) < 90 && incidence_of(r) < 90; }

// The varying input of a row as the chart runs across it.
double x_of(const table::table_row& r, const plot_area& area)
{
    if (area.x_unit == "hours")
        return r.clock ? r.clock_time : r.input.solar_time;
    return r.input.day_number;
}

// The row of `code` drawn at page x: the one nearest in the varying input.
const table::table_row& row_at(const chart& c, solar::tracking code, double page_x)
{
    double x = c.angles.x_of(page_x);
    const table::table_row* best = nullptr;
    for (const table::table_row& r : c.rows)
        if (r.input.code == code &&
            (!best || std::fabs(x_of(r, c.angles) - x) < std::fabs(x_of(*best, c.angles) - x)))
            best = &r;
    return *best;
}

solar::tracking code_named(const std::string& name)
{
    return name == "ns"   ? solar::tracking::ns
           : name == "ew" ? solar::tracking::ew
                          : solar::tracking::fix;
}

// How many stretches of consecutive rows of `code` are in colour.
std::size_t colour_runs(const chart& c, solar::tracking code)
{
    std::size_t runs = 0;
    bool before = false;
    for (const table::table_row& r : c.rows) {
        if (r.input.code != code)
            continue;
        bool now = in_colour(r);
        runs += now && !before;
        before = now;
    }
    return runs;
}

std::vector<const element*> curves(const chart& c, const std::string& quantity, bool faint)
{
    return svg_reading::all(*c.root, [&](const element& e) {
        return has_class(e, "curve") && has_class(e, quantity) && has_class(e, "faint") == faint;
    });
}

const char* const day_charts[] = {
    "-l 66 -d 355 --times 0:24:0.25 -c all --tilt 45",
    "-l 43 -d 44 --times 0:24:0.25 -c all --tilt 45 --azimuth 15",
    "-l -34 -d 355 --times 0:24:0.5 -c all --tilt 30 --azimuth 180",
    // A wall facing north in June: the sun on it in the morning and the evening.
    "-l 40 -d 172 --times 0:24:0.25 --tilt 90 --azimuth 180",
    "-l 0 -d 80 --times 0:24:1 -c ns,ew",
    "-l 43.07 --longitude=-89.4 --utc-offset=-6 --clock --date 2026-06-21 --times 0:24:0.25 "
    "-c all --tilt 30",
};

TEST(SvgDayChart, ColourIsTheSunUpAndInFrontOfTheSurfaceAndLiesOnTheRows)
{
    for (const char* line : day_charts) {
        SCOPED_TRACE(line);
        chart c(line);
        std::set<std::string> codes;
        for (const element* path : curves(c, "incidence", false)) {
            solar::tracking code = code_named((*path)["data-code"]);
            codes.insert((*path)["data-code"]);
            auto pieces = svg_reading::subpaths((*path)["d"]);
            EXPECT_EQ(pieces.size(), colour_runs(c, code)) << (*path)["data-code"];
            for (const auto& piece : pieces)
                for (const auto& p : piece) {
                    const table::table_row& r = row_at(c, code, p.x);
                    ASSERT_TRUE(in_colour(r)) << "at " << x_of(r, c.angles);
                    EXPECT_NEAR(p.x, c.angles.page_x(x_of(r, c.angles)), 0.051);
                    EXPECT_NEAR(p.y, c.angles.page_y(incidence_of(r)), 0.051);
                }
        }
        const element& rb_area =
            *with_classes(*c.root, "plot-area", {{"data-panel", "rb"}}).front();
        double shown_low = std::stod(rb_area["data-shown-low"]);
        double shown_high = std::stod(rb_area["data-shown-high"]);
        for (const element* path : curves(c, "rb", false)) {
            solar::tracking code = code_named((*path)["data-code"]);
            for (const auto& piece : svg_reading::subpaths((*path)["d"]))
                for (const auto& p : piece) {
                    const table::table_row& r = row_at(c, code, p.x);
                    ASSERT_TRUE(in_colour(r));
                    // Drawn at the end of the axis beyond it.
                    double shown = std::clamp<double>(r.results.rb_ratio, shown_low, shown_high);
                    EXPECT_NEAR(p.y, c.rb.page_y(shown), 0.051);
                }
        }
        // Every code with a row in colour has its curve.
        for (const table::table_row& r : c.rows) {
            if (in_colour(r)) {
                EXPECT_EQ(codes.count(std::string(table::code_name(r.input.code))), 1u);
            }
        }
    }
}

TEST(SvgDayChart, NightIsFaintOrLeftOutAndTheColourStaysTheSame)
{
    for (const char* line : day_charts) {
        SCOPED_TRACE(line);
        chart faint(line);
        chart hidden(std::string(line) + " --night=hide");
        bool any_faint_row = std::any_of(faint.rows.begin(), faint.rows.end(),
                                         [](const table::table_row& r) { return !in_colour(r); });
        EXPECT_EQ(!curves(faint, "incidence", true).empty(), any_faint_row);
        EXPECT_TRUE(svg_reading::all(*hidden.root, [](const element& e) {
                        return has_class(e, "faint");
                    }).empty());
        for (const std::string quantity : {"incidence", "rb"}) {
            auto a = curves(faint, quantity, false);
            auto b = curves(hidden, quantity, false);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ((*a[i])["d"], (*b[i])["d"]) << quantity;
        }
    }
}

// The highest value in colour: the incidence angles in daylight in front of the
// surface, and the zenith angle in daylight.
double largest_colour_angle(const chart& c)
{
    double largest = -1;
    for (const table::table_row& r : c.rows) {
        if (in_colour(r))
            largest = std::max<double>(largest, incidence_of(r));
        if (zenith_of(r) < 90)
            largest = std::max<double>(largest, zenith_of(r));
    }
    return largest;
}

TEST(SvgCharts, TheAngleAxisEndsAtTheNext15DegreesAndNoCurveIsOnAFrame)
{
    const char* lines[] = {
        "-l 43 --days 1:365 -t 12 -c all --tilt 45",
        "-l 0 --days 1:365 -t 12 -c ns,ew",
        "-l 43 -d 44 --times 0:24:0.25 -c all --tilt 45 --azimuth 15",
        "-l 60 --days 1:365:2 -t 9 -c ew",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        chart c(line);
        const element& area =
            *with_classes(*c.root, "plot-area", {{"data-panel", "angles"}}).front();
        double top = (std::floor(largest_colour_angle(c) / 15) + 1) * 15;
        EXPECT_EQ(std::stod(area["data-shown-high"]), top);
        auto labels = with_classes(*c.root, "tick-label angle");
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.back()->text, std::to_string(static_cast<int>(top)) + "\u00b0");
        for (const std::string quantity : {"incidence", "zenith", "rb"})
            for (const element* path : curves(c, quantity, false)) {
                const plot_area& panel = quantity == "rb" ? c.rb : c.angles;
                for (const auto& piece : svg_reading::subpaths((*path)["d"]))
                    for (const auto& p : piece) {
                        EXPECT_GT(p.y, panel.top + 1) << quantity;
                        EXPECT_LT(p.y, panel.top + panel.height - 1) << quantity;
                    }
            }
    }
}

struct rb_facts {
    double largest = 0;
    double median = 0;
};

rb_facts daytime_rb(const chart& c)
{
    std::vector<double> values;
    for (const table::table_row& r : c.rows)
        if (in_colour(r))
            values.push_back(r.results.rb_ratio);
    std::sort(values.begin(), values.end());
    return {values.back(), values[(values.size() - 1) / 2]};
}

// Stretches of consecutive rows of `code` in colour with Rb beyond `limit`.
std::size_t beyond_runs(const chart& c, solar::tracking code, double limit, bool below)
{
    std::size_t runs = 0;
    bool before = false;
    for (const table::table_row& r : c.rows) {
        if (r.input.code != code)
            continue;
        bool now =
            in_colour(r) && (below ? r.results.rb_ratio < limit : r.results.rb_ratio > limit);
        runs += now && !before;
        before = now;
    }
    return runs;
}

TEST(SvgCharts, TheRbAxisCoversTheDaytimeValuesAndMarksEachStretchBeyond)
{
    struct rb_case {
        const char* line;
        bool poles; // Rb grows without bound towards a sunrise in colour
    };
    const rb_case cases[] = {
        {"-l 43 --days 1:365 -t 12 -c ns,fix --tilt 30", false},
        {"-l -34 --days 1:365:3 -t 10 -c all --tilt 20 --azimuth 170", false},
        {"-l 43 -d 44 --times 0:24:0.25 -c all --tilt 45 --azimuth 15", true},
        {"-l 66 -d 355 --times 0:24:0.25 -c all --tilt 45", true},
        {"-l 43 -d 44 --times 0:24:0.25 -c all --tilt 45 --rb-range=0.5:2", true},
    };
    for (const rb_case& rc : cases) {
        SCOPED_TRACE(rc.line);
        chart c(rc.line);
        const element& area = *with_classes(*c.root, "plot-area", {{"data-panel", "rb"}}).front();
        double low = std::stod(area["data-shown-low"]);
        double high = std::stod(area["data-shown-high"]);
        rb_facts rb = daytime_rb(c);
        if (c.wanted.chart.rb_range) {
            EXPECT_EQ(low, 0.5);
            EXPECT_EQ(high, 2.0);
        } else if (!rc.poles) {
            EXPECT_EQ(low, 0.0);
            EXPECT_GT(high, rb.largest);
            EXPECT_LT(high, 2 * rb.largest);
        } else {
            // Up to three times the median, but not past the largest value.
            double reach = std::min(rb.largest, 3 * rb.median);
            EXPECT_GT(high, reach);
            EXPECT_LT(high, 1.6 * reach * 1.01);
        }
        bool any_beyond = false;
        for (solar::tracking code :
             {solar::tracking::ns, solar::tracking::ew, solar::tracking::fix}) {
            std::string name(table::code_name(code));
            for (bool below : {false, true}) {
                std::size_t marks =
                    with_classes(*c.root, "marker rb-beyond",
                                 {{"data-code", name}, {"data-side", below ? "low" : "high"}})
                        .size();
                std::size_t runs = beyond_runs(c, code, below ? low : high, below);
                EXPECT_EQ(marks, runs) << name << (below ? " below" : " above");
                any_beyond = any_beyond || runs > 0;
            }
        }
        EXPECT_EQ(any_beyond, rc.poles || c.wanted.chart.rb_range.has_value());
        EXPECT_EQ(with_classes(*c.root, "rb-limit").empty(), !any_beyond);
    }
}

TEST(SvgCharts, TheLegendListsWhatIsDrawnEachEntryDrawnAsItAppears)
{
    const char* lines[] = {
        "-l 43 --days 1:365 -t 12 -c ns,fix --tilt 30",
        "-l 43 -d 44 --times 0:24:0.25 -c all --tilt 45 --azimuth 15",
        "-l 43 -d 44 --times 0:24:0.25 -c all --tilt 45 --azimuth 15 --night=hide",
        "-l 40 -d 172 --times 6:18:0.25 --tilt 90 --azimuth 180",
        "-l 75 -d 355 --times 0:24:1 -c ew,fix",
        "-l 75 -d 355 --times 0:24:1 -c ew --night=hide",
        "-l 43 --days 1:365 -t 6 -c ew",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        chart c(line);
        std::set<std::string> keys = svg_reading::legend_entries(*c.root);
        std::set<std::string> drawn;
        for (const element* path : with_classes(*c.root, "curve"))
            if (path->has("data-code"))
                drawn.insert((*path)["data-code"]);
        if (!curves(c, "zenith", false).empty())
            drawn.insert("zenith");
        if (!svg_reading::all(*c.root, [](const element& e) {
                 return has_class(e, "faint");
             }).empty())
            drawn.insert("faint");
        if (!with_classes(*c.root, "night").empty())
            drawn.insert("night");
        auto markers = with_classes(*c.root, "marker rb-beyond");
        if (!markers.empty()) {
            drawn.insert("rb-beyond");
            drawn.insert("rb-limit");
        }
        // The codes come with their curves even where a code is all faint.
        for (const std::string& key : keys)
            EXPECT_EQ(drawn.count(key), 1u) << "the legend lists " << key;
        for (const std::string& key : drawn)
            EXPECT_EQ(keys.count(key), 1u) << "the legend misses " << key;
        // A code's swatch is drawn as its curves are: in its colour, or thin and grey.
        for (const std::string& key : keys) {
            if (key != "ns" && key != "ew" && key != "fix")
                continue;
            auto colour = with_classes(*c.root, "curve incidence", {{"data-code", key}});
            colour.erase(std::remove_if(colour.begin(), colour.end(),
                                        [](const element* e) { return has_class(*e, "faint"); }),
                         colour.end());
            auto faint = with_classes(*c.root, "curve incidence faint", {{"data-code", key}});
            const element& entry =
                *with_classes(*c.root, "legend-entry", {{"data-entry", key}}).front();
            const element& swatch = *entry.children.front();
            EXPECT_EQ(swatch["stroke"],
                      colour.empty() ? (*faint.front())["stroke"] : (*colour.front())["stroke"])
                << key;
            EXPECT_EQ(swatch["stroke-dasharray"],
                      (*(colour.empty() ? faint : colour).front())["stroke-dasharray"]);
        }
        // The triangles of the legend are those of the codes with markers, in their colours.
        std::set<std::string> marked;
        for (const element* m : markers)
            marked.insert((*m)["fill"]);
        std::set<std::string> shown;
        for (const element* entry :
             with_classes(*c.root, "legend-entry", {{"data-entry", "rb-beyond"}}))
            for (const auto& child : entry->children)
                if (child->name == "path")
                    shown.insert((*child)["fill"]);
        EXPECT_EQ(shown, marked);
    }
}

std::string legend_notes(const chart& c)
{
    std::string words;
    for (const element* note : with_classes(*c.root, "legend-note"))
        for (const auto& child : note->children)
            words += child->text + " ";
    return words;
}

TEST(SvgCharts, CurvesEqualThroughoutAreNamedInTheLegend)
{
    // At solar noon the ns plane faces the sun as a horizontal one would, ew faces it
    // square, and a fixed surface of tilt 0 is horizontal.
    chart noon("-l 43 --days 1:365 -t 12 -c all --tilt 0");
    std::string notes = legend_notes(noon);
    EXPECT_NE(notes.find("the incidence angle of ns is the zenith angle"), std::string::npos)
        << notes;
    EXPECT_NE(notes.find("the incidence angle of fix is the zenith angle"), std::string::npos);
    EXPECT_NE(notes.find("angles of ns and fix are the same"), std::string::npos);
    EXPECT_NE(notes.find("Rb of ns and fix is the same"), std::string::npos);
    EXPECT_EQ(notes.find("ew"), std::string::npos) << notes;

    // At 75 degrees the polar night parts differ; in daylight ns still lies on the zenith.
    chart arctic("-l 75 --days 1:365 -t 12 -c ns,ew");
    EXPECT_NE(legend_notes(arctic).find("the incidence angle of ns is the zenith angle"),
              std::string::npos)
        << legend_notes(arctic);

    chart day("-l 43 -d 44 --times 0:24:0.25 -c all --tilt 45 --azimuth 15");
    EXPECT_EQ(legend_notes(day).find("same"), std::string::npos);
    EXPECT_EQ(legend_notes(day).find("zenith"), std::string::npos);
}

std::vector<double> tick_days(const chart& c)
{
    std::vector<double> days;
    for (const element* t : with_classes(*c.root, "tick x"))
        days.push_back(std::round(c.rb.x_of(t->number("x1"))));
    return days;
}

std::vector<std::string> band_labels(const chart& c, const std::string& kind)
{
    std::vector<std::string> words;
    for (const element* t : with_classes(*c.root, "tick-label " + kind))
        words.push_back(t->text);
    return words;
}

TEST(SvgYearChart, MonthsOnTheAxisLeapYearsByTheDatesGiven)
{
    const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct year_case {
        const char* line;
        int year; // of the dates, or 0 for days of the year
        bool leap;
    };
    const year_case cases[] = {
        {"-l 43 --dates 2024-01-01:2024-12-31 -t 12", 2024, true},
        {"-l 43 --dates 2025-01-01:2025-12-31 -t 12", 2025, false},
        {"-l 43 --days 1:366:5 -t 12", 0, true},
        {"-l 43 --days 1:365 -t 12", 0, false},
    };
    for (const year_case& yc : cases) {
        SCOPED_TRACE(yc.line);
        chart c(yc.line);
        EXPECT_EQ(band_labels(c, "band"), months);
        std::vector<double> expected;
        for (int month = 1; month <= 12; ++month) {
            table::civil_date first{yc.leap ? 2024 : 2025, month, 1};
            expected.push_back(yc.year ? static_cast<double>(table::serial_of({yc.year, month, 1}))
                                       : table::day_of_year(first));
        }
        EXPECT_EQ(tick_days(c), expected);
        if (yc.year) {
            EXPECT_EQ(band_labels(c, "outer-band"),
                      std::vector<std::string>{std::to_string(yc.year)});
        }
    }
}

TEST(SvgYearChart, DatesOverYearsMarkTheYears)
{
    chart c("-l 43 --dates 2024-03-01:2026-06-30:2 -t 9 --tilt 30");
    EXPECT_EQ(band_labels(c, "outer-band"), (std::vector<std::string>{"2024", "2025", "2026"}));
    std::vector<double> ticks = tick_days(c);
    // A tick for each first of a month, from March 2024 to June 2026.
    EXPECT_EQ(ticks.size(), 28u);
    EXPECT_EQ(ticks.front(), table::serial_of({2024, 3, 1}));
    EXPECT_EQ(ticks.back(), table::serial_of({2026, 6, 1}));
}

// Every point of a path, with the page columns they fall in.
std::vector<svg_reading::point> points_of(const element& path)
{
    std::vector<svg_reading::point> all;
    for (const auto& piece : svg_reading::subpaths(path["d"]))
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

// Whether every colour row of `code` lies within what the path draws in its pixel column,
// and every point drawn is one of the rows.
void check_reduced(const chart& c, const element& path, solar::tracking code, double step)
{
    std::vector<svg_reading::point> drawn = points_of(path);
    EXPECT_EQ(svg_reading::subpaths(path["d"]).size(), colour_runs(c, code));
    auto columns = static_cast<std::size_t>(c.angles.width);
    EXPECT_LE(drawn.size(), 4 * columns);
    // A point is drawn rounded to a tenth of a pixel, so one near the edge of its
    // column counts for both columns there.
    auto columns_near = [&](double x) {
        double at = x - c.angles.left;
        return std::pair{static_cast<std::size_t>(std::max(0.0, std::floor(at - 0.051))),
                         static_cast<std::size_t>(std::floor(at + 0.051))};
    };
    std::vector<double> low(columns + 2, 1e9);
    std::vector<double> high(columns + 2, -1e9);
    for (const auto& p : drawn) {
        auto [left, right] = columns_near(p.x);
        for (std::size_t column = left; column <= right; ++column) {
            low[column] = std::min(low[column], p.y);
            high[column] = std::max(high[column], p.y);
        }
    }
    std::vector<const table::table_row*> rows;
    for (const table::table_row& r : c.rows)
        if (r.input.code == code)
            rows.push_back(&r);
    // A point at least in every column with a row in colour.
    std::set<std::size_t> filled;
    for (const table::table_row* r : rows)
        if (in_colour(*r))
            filled.insert(static_cast<std::size_t>(
                std::floor(c.angles.page_x(r->input.solar_time) - c.angles.left)));
    EXPECT_GE(drawn.size(), filled.size());
    std::size_t checked = 0;
    for (std::size_t i = 0; i < rows.size(); i += 3) {
        const table::table_row& r = *rows[i];
        if (!in_colour(r))
            continue;
        double y = c.angles.page_y(incidence_of(r));
        auto [left, right] = columns_near(c.angles.page_x(r.input.solar_time));
        ASSERT_GE(y, std::min(low[left], low[right]) - 0.051) << "row " << i;
        ASSERT_LE(y, std::max(high[left], high[right]) + 0.051) << "row " << i;
        ++checked;
    }
    EXPECT_GT(checked, 5000u);
    for (const auto& p : drawn) {
        double t = c.angles.x_of(p.x);
        auto first = static_cast<std::size_t>(std::max(0.0, (t - 0.003 - c.angles.x_low) / step));
        bool found = false;
        for (std::size_t i = first; i < rows.size() && rows[i]->input.solar_time < t + 0.003; ++i) {
            const table::table_row& r = *rows[i];
            found = found || (std::fabs(c.angles.page_x(r.input.solar_time) - p.x) <= 0.051 &&
                              std::fabs(c.angles.page_y(incidence_of(r)) - p.y) <= 0.051);
        }
        ASSERT_TRUE(found) << p.x << "," << p.y;
    }
}

TEST(SvgDayChart, ManyRowsKeepAFewPointsAColumnAndTheSamePicture)
{
    // 115,001 rows a code for a day: the reduced curves must reach, in each pixel column,
    // the lowest and highest of its rows (ew has its sharp minimum at noon; the ranges
    // start off the hour so that noon falls inside a pixel column), break where the rows
    // do (the wall facing north has the sun on it in the morning and the evening), and
    // consist of rows.
    struct dense {
        const char* line;
        double step;
    };
    const dense cases[] = {{"-l 43 -d 44 --times 1:24:0.0002 -c ns,ew", 0.0002},
                           {"-l 40 -d 172 --times 1:24:0.0002 --tilt 90 --azimuth 180", 0.0002}};
    for (const dense& d : cases) {
        SCOPED_TRACE(d.line);
        chart c(d.line);
        auto paths = curves(c, "incidence", false);
        ASSERT_FALSE(paths.empty());
        for (const element* path : paths) {
            SCOPED_TRACE((*path)["data-code"]);
            check_reduced(c, *path, code_named((*path)["data-code"]), d.step);
        }
        EXPECT_LT(c.svg.size(), 200'000u);
        // And the same chart again is the same bytes.
        EXPECT_EQ(chart_of(c.wanted), c.svg);
    }
}

} // namespace
