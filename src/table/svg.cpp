/*
 * Gathers the rows of a table in memory, one series for each tracking code, and turns them into an
 * SVG chart once the last row is in. The writer's row() fills the series; end() sorts them by x
 * and lends them to a chart, whose draw() appends markup to one string that is then written in a
 * single call. SVG paints in document order, so the order of the calls in draw() decides what
 * covers what: shading and grid first, curves next, frames and words last. The first series also
 * supplies the zenith curve and the nights, so the chart needs at least one series with a point in
 * it.
 */
#include "table/svg.hpp"

#include "table/output.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace table {

namespace {

// The page, in SVG user units (pixels).
constexpr double page_width = 1000;
constexpr double page_height = 680;
constexpr double plot_left = 80;
constexpr double plot_right = 760;
constexpr double angle_top = 90;
constexpr double angle_bottom = 390;
constexpr double rb_top = 436;
constexpr double rb_bottom = 600;
constexpr double legend_left = 790;

// The 0 to 180 degrees fill the 300 pixels of the upper panel, so the grid's 30 degrees are 50
// pixels.
constexpr double angle_high = 180;
// The Rb panel reaches half a unit beyond the shown range: clipped values run along
// the limits, and the markers of values beyond sit in the margins.
constexpr double rb_panel_low = rb_shown_low - 0.5;
// The panel spans -1.5 to 4.5, six units over 164 pixels: about 27.3 pixels a unit, which leaves
// margins of some 13.7 pixels for the markers.
constexpr double rb_panel_high = rb_shown_high + 0.5;
constexpr double night_zenith = 90;

// Four floats make up the 16 bytes a row that the header states; a further field raises the memory
// of a long table.
struct point {
    float x;
    float incidence; // degrees
    float zenith;    // degrees
    float rb;
};

// The points stand in order of arrival until end() sorts them by x, and the drawing methods rely
// on that sorting.
struct series {
    solar::tracking code;
    std::vector<point> points;
};

// The same code must lead to the same surface here and in meaning_of(), since the legend pairs the
// two; both treat every code but ns and ew as the fixed surface.
const char* colour_of(solar::tracking code)
{
    switch (code) {
    case solar::tracking::ns:
        return "#0072b2";
    case solar::tracking::ew:
        return "#d55e00";
    default:
        return "#009e73";
    }
}

// These words go into the document unescaped, so they may not hold a bare < or &.
const char* meaning_of(solar::tracking code)
{
    switch (code) {
    case solar::tracking::ns:
        return "ns: north\u2013south axis";
    case solar::tracking::ew:
        return "ew: east\u2013west axis";
    default:
        return "fix: fixed surface";
    }
}

// Coordinates with one decimal.
void append_coordinate(std::string& text, double value)
{
    char digits[32];
    // std::to_chars pays no heed to the locale, so the decimal mark stays a point, as SVG needs;
    // 80 becomes "80.0".
    text.append(
        digits,
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1).ptr);
}

// A value for a person: the shortest text of the single value, with a real minus sign.
std::string shown(double value)
{
    char digits[32];
    // The narrowing comes first because a single widened to double shows its rounding: 0.1f would
    // print as 0.10000000149011612 instead of 0.1.
    auto end = std::to_chars(digits, digits + sizeof digits, static_cast<float>(value)).ptr;
    std::string text(digits, end);
    if (!text.empty() && text[0] == '-')
        text.replace(0, 1, "\u2212");
    return text;
}

// The tick step: the smallest of the candidates that leaves at most 12 intervals.
double tick_step(double span, bool over_time)
{
    static constexpr double hours[] = {0.25, 0.5, 1, 2, 3, 4, 6, 12};
    static constexpr double days[] = {1, 2, 5, 10, 25, 50, 100};
    // A generic lambda, because the two arrays differ in length and so in type. A span of 24 hours
    // gives a step of 2 (12 intervals); 364 days give 50, since 25 would leave more than 14
    // intervals.
    auto pick = [span](const auto& steps) {
        for (double step : steps)
            if (span / step <= 12)
                return step;
        // A span too long for every candidate takes the largest step and gets more than 12
        // intervals: 2000 days give 20.
        return steps[std::size(steps) - 1];
    };
    return over_time ? pick(hours) : pick(days);
}

// Draws one document from data it only borrows: the constructor's arguments are kept by reference
// and must outlive the chart.
class chart {
public:
    chart(const chart_course& course, const std::vector<series>& lines,
          const solar::input_set& first, const std::optional<solar::input_set>& fixed)
        : course_(course), lines_(lines), first_(first), fixed_(fixed)
    {
        low_ = course.x_low;
        // A range of no width is widened to one unit, or x_of() would divide by zero. A lone row
        // at 12 then has an axis from 12 to 13 and sits at its left end.
        high_ = course.x_high > course.x_low ? course.x_high : course.x_low + 1;
    }

    std::string draw()
    {
        open_document();
        draw_night();
        draw_grid();
        for (const series& line : lines_)
            draw_angles(line);
        draw_zenith();
        for (std::size_t i = 0; i < lines_.size(); ++i)
            draw_rb(lines_[i], i);
        draw_frames();
        draw_titles();
        draw_legend();
        svg_ += "</svg>\n";
        // A member is not moved out on return by itself, so std::move saves a copy of the whole
        // document. It leaves the string spent: draw() is to be called once for each chart.
        return std::move(svg_);
    }

private:
    // Linear from low_ at pixel 80 to high_ at pixel 760, without clamping; on an axis from 0 to
    // 24, noon falls at 420.
    double x_of(double x) const
    {
        return plot_left + (x - low_) / (high_ - low_) * (plot_right - plot_left);
    }
    // SVG's y grows downwards, so the share is taken off the bottom edge: 0 degrees lie at 390, 90
    // at 240 and 180 at 90.
    static double angle_y(double degrees)
    {
        return angle_bottom - degrees / angle_high * (angle_bottom - angle_top);
    }
    // Measured from the panel's low edge, not from zero: an Rb of 0 is 1.5 of 6 units up, 41
    // pixels above the bottom, at 559. Values beyond the panel are not held back here; draw_rb()
    // clamps them first.
    static double rb_y(double rb)
    {
        return rb_bottom -
               (rb - rb_panel_low) / (rb_panel_high - rb_panel_low) * (rb_bottom - rb_top);
    }

    // Appends the text as it stands, with no escaping, so callers pass finished markup or words
    // without special characters.
    void put(std::string_view text) { svg_ += text; }
    void put_number(double value) { append_coordinate(svg_, value); }

    void line(double x1, double y1, double x2, double y2, std::string_view style)
    {
        put("<line x1=\"");
        put_number(x1);
        put("\" y1=\"");
        put_number(y1);
        put("\" x2=\"");
        put_number(x2);
        put("\" y2=\"");
        put_number(y2);
        put("\" ");
        put(style);
        put("/>\n");
    }

    // The y is the baseline of the words, not their middle, which is why callers add about 4
    // pixels to centre 12-pixel text on a line.
    void text(double x, double y, std::string_view words, std::string_view style)
    {
        put("<text x=\"");
        put_number(x);
        put("\" y=\"");
        put_number(y);
        put("\" ");
        put(style);
        put(">");
        put(words);
        put("</text>\n");
    }

    void rect(double x, double y, double width, double height, std::string_view style)
    {
        put("<rect x=\"");
        put_number(x);
        put("\" y=\"");
        put_number(y);
        put("\" width=\"");
        put_number(width);
        put("\" height=\"");
        put_number(height);
        put("\" ");
        put(style);
        put("/>\n");
    }

    void open_document()
    {
        // The page's size is spelled out in this literal, so a change to page_width or page_height
        // must be made here too.
        put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"1000\" "
            "height=\"680\" viewBox=\"0 0 1000 680\" font-family=\"sans-serif\">\n");
        put("<title>");
        put(title());
        put("</title>\n");
        put("<desc>Drawn by solar-table: incidence and zenith angles, and Rb, for each way of "
            "tracking.</desc>\n");
        rect(0, 0, page_width, page_height, "fill=\"#ffffff\"");
    }

    // Serves both as the document's title element and as the heading on the page. It names the
    // input the chart holds still, the day when the axis is time and the hour when it is days,
    // taken from the first row that arrived.
    std::string title() const
    {
        std::string words = "Solar angles at latitude " + shown(first_.latitude) + "\u00b0, ";
        if (course_.over_time)
            words += "day " + shown(first_.day_number);
        else
            words += "solar time " + shown(first_.solar_time) + " h";
        return words;
    }

    // fixed_ is empty when no row had the code fix; otherwise it holds the first such row.
    std::string subtitle() const
    {
        if (!fixed_)
            return "tracking surfaces only: their tilt and azimuth follow the sun";
        return "fixed surface: tilt " + shown(fixed_->slope_degrees) + "\u00b0, azimuth " +
               shown(fixed_->azimuth_degrees) + "\u00b0 (0 due south, east negative)";
    }

    // Spans of the varying input where the sun is below the horizon, the edges where
    // the zenith angle crosses 90 degrees found between the rows.
    std::vector<std::pair<double, double>> nights() const
    {
        std::vector<std::pair<double, double>> spans;
        // front() needs a series and a point: end() returns early without series, and row() adds a
        // point to each series it makes.
        const std::vector<point>& points = lines_.front().points;
        bool dark = points.front().zenith > night_zenith;
        double start = points.front().x;
        for (std::size_t i = 1; i < points.size(); ++i) {
            bool next_dark = points[i].zenith > night_zenith;
            if (next_dark == dark)
                continue;
            const point& a = points[i - 1];
            const point& b = points[i];
            // Linear interpolation between neighbours: zeniths of 88 at 18 h and 92 at 19 h put
            // the edge at 18.5 h. The two lie on different sides of the horizon, so the divisor is
            // not zero.
            double edge = a.x + (night_zenith - a.zenith) / (b.zenith - a.zenith) * (b.x - a.x);
            if (dark)
                spans.emplace_back(start, edge);
            // At nightfall this opens a span; at daybreak the span has just been stored and the
            // new start goes unused.
            start = edge;
            dark = next_dark;
        }
        // A night that lasts to the final row has no closing edge. With sunrise at 6 and sunset at
        // 18, rows from 0 to 24 give two spans, 0 to 6 and 18 to 24.
        if (dark)
            spans.emplace_back(start, points.back().x);
        return spans;
    }

    void draw_night()
    {
        // This tints the two margins of the Rb panel, between each limit and the panel's edge,
        // where the markers go.
        const char* beyond = "fill=\"#b00020\" fill-opacity=\"0.06\"";
        rect(plot_left, rb_top, plot_right - plot_left, rb_y(rb_shown_high) - rb_top, beyond);
        rect(plot_left, rb_y(rb_shown_low), plot_right - plot_left, rb_bottom - rb_y(rb_shown_low),
             beyond);
        for (auto [from, to] : nights()) {
            double left = x_of(from);
            // At least half a pixel, so that a night of no width, such as a single dark row, still
            // leaves a mark.
            double width = std::max(x_of(to) - left, 0.5);
            const char* shade = "fill=\"#1b2a4a\" fill-opacity=\"0.13\"";
            rect(left, angle_top, width, angle_bottom - angle_top, shade);
            rect(left, rb_top, width, rb_bottom - rb_top, shade);
        }
    }

    std::vector<double> x_ticks() const
    {
        std::vector<double> ticks;
        double step = tick_step(high_ - low_, course_.over_time);
        // The first tick is the first multiple of the step at or after low_: days 1 to 365 with a
        // step of 50 start at 50 and end at 350. The small tolerances keep a tick at either end
        // that rounding, also that of the repeated addition, would push just outside.
        for (double tick = std::ceil(low_ / step - 1e-9) * step; tick <= high_ + 1e-9 * step;
             tick += step)
            ticks.push_back(tick + 0.0); // no negative zero
        return ticks;
    }

    void draw_grid()
    {
        const char* grid = "stroke=\"#dddddd\" stroke-width=\"1\"";
        for (double tick : x_ticks()) {
            line(x_of(tick), angle_top, x_of(tick), angle_bottom, grid);
            line(x_of(tick), rb_top, x_of(tick), rb_bottom, grid);
            // Both panels get tick marks, but the numbers stand only under the lower one, as the
            // panels share the x axis.
            line(x_of(tick), rb_bottom, x_of(tick), rb_bottom + 5, "stroke=\"#333333\"");
            line(x_of(tick), angle_bottom, x_of(tick), angle_bottom + 5, "stroke=\"#333333\"");
            text(x_of(tick), rb_bottom + 20, shown(tick),
                 "font-size=\"12\" text-anchor=\"middle\" fill=\"#333333\"");
        }
        for (int degrees = 0; degrees <= 180; degrees += 30) {
            bool horizon = degrees == 90;
            line(plot_left, angle_y(degrees), plot_right, angle_y(degrees),
                 horizon ? "stroke=\"#aaaaaa\" stroke-width=\"1\"" : grid);
            line(plot_left - 5, angle_y(degrees), plot_left, angle_y(degrees),
                 "stroke=\"#333333\"");
            text(plot_left - 8, angle_y(degrees) + 4, shown(degrees) + "\u00b0",
                 "font-size=\"12\" text-anchor=\"end\" fill=\"#333333\"");
        }
        // The casts cut towards zero, so whole limits give a line on each limit, here six lines
        // from -1 to 4.
        for (int rb = static_cast<int>(rb_shown_low); rb <= static_cast<int>(rb_shown_high); ++rb) {
            line(plot_left, rb_y(rb), plot_right, rb_y(rb), grid);
            line(plot_left - 5, rb_y(rb), plot_left, rb_y(rb), "stroke=\"#333333\"");
            text(plot_left - 8, rb_y(rb) + 4, shown(rb),
                 "font-size=\"12\" text-anchor=\"end\" fill=\"#333333\"");
        }
    }

    // Joins the points in their given order, M for the first and L for the rest; y turns a point
    // into a pixel height. Unsorted points would make the line double back.
    template <typename Y> void path(const std::vector<point>& points, Y y, std::string_view style)
    {
        put("<path fill=\"none\" ");
        put(style);
        put(" d=\"");
        char command = 'M';
        for (const point& p : points) {
            svg_ += command;
            put_number(x_of(p.x));
            svg_ += ',';
            put_number(y(p));
            command = 'L';
        }
        put("\"/>\n");
    }

    void draw_angles(const series& line)
    {
        std::string style = "stroke=\"";
        style += colour_of(line.code);
        style += "\" stroke-width=\"2\" stroke-linejoin=\"round\"";
        path(
            line.points, [](const point& p) { return angle_y(p.incidence); }, style);
    }

    // Drawn once, from the first series, and after the incidence curves so that the dashes lie
    // over them.
    void draw_zenith()
    {
        path(
            lines_.front().points, [](const point& p) { return angle_y(p.zenith); },
            "stroke=\"#333333\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
    }

    // Exactly 90 degrees counts as day, as in nights(), so that the breaks in Rb agree with the
    // shading.
    static bool dark(const point& p) { return p.zenith > night_zenith; }
    // Beyond a limit by more than a hundredth of a pixel; a value a rounding away
    // from the limit is simply drawn on it.
    static int side_of(const point& p)
    {
        // In units of Rb, about 0.014 pixels at this scale: 4.0004 counts as within the limit,
        // 4.001 as beyond it.
        constexpr float unseen = 0.0005f;
        return p.rb > rb_shown_high + unseen ? 1 : (p.rb < rb_shown_low - unseen ? -1 : 0);
    }

    // Rb breaks where the sun crosses the horizon (its pole); values beyond the panel
    // run along its edge, and each such run gets a marker pointing outwards.
    void draw_rb(const series& line, std::size_t index)
    {
        const std::vector<point>& points = line.points;
        put("<path fill=\"none\" stroke=\"");
        put(colour_of(line.code));
        put("\" stroke-width=\"1.5\" stroke-linejoin=\"round\" d=\"");
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Starting afresh with M leaves a gap between the last point of day and the first of
            // night; an L would draw a line across the pole.
            bool fresh = i == 0 || dark(points[i]) != dark(points[i - 1]);
            svg_ += fresh ? 'M' : 'L';
            put_number(x_of(points[i].x));
            svg_ += ',';
            put_number(rb_y(std::clamp(points[i].rb, rb_shown_low, rb_shown_high)));
        }
        put("\"/>\n");
        // Each pass takes the longest run with the same side and the same day or night, then jumps
        // to its end; end is at least i + 1, so the loop moves on. Sides 0, 1, 1, 1, 0 give one
        // marker, midway between the second and fourth points. A change at the horizon splits a
        // run, so each part has its own marker.
        for (std::size_t i = 0; i < points.size();) {
            int side = side_of(points[i]);
            std::size_t end = i + 1;
            while (end < points.size() && side_of(points[end]) == side &&
                   dark(points[end]) == dark(points[i]))
                ++end;
            if (side != 0)
                marker((points[i].x + points[end - 1].x) / 2, side, index, colour_of(line.code));
            i = end;
        }
    }

    // A triangle in the margin beyond the limit, pointing outwards; the markers of
    // the series stand side by side.
    void marker(double x, int side, std::size_t index, const char* colour)
    {
        // Centres the group on the run: three series get -1, 0 and 1, or 11 pixels apart, and two
        // get -0.5 and 0.5. The casts come before the subtraction because unsigned values would
        // wrap below zero.
        double spread = (static_cast<double>(index) - (static_cast<double>(lines_.size()) - 1) / 2);
        // A triangle reaches 5 pixels to each side, so a limit of 6 keeps it inside the frame.
        double middle = std::clamp(x_of(x) + spread * 11, plot_left + 6, plot_right - 6);
        double tip = side > 0 ? rb_top + 2 : rb_bottom - 2;
        double base = side > 0 ? rb_y(rb_shown_high) - 2 : rb_y(rb_shown_low) + 2;
        triangle(middle, tip, base, colour);
    }

    // Points up when tip is less than base and down when it is greater; the legend uses it as
    // well.
    void triangle(double middle, double tip, double base, const char* colour)
    {
        put("<path stroke=\"#222222\" stroke-width=\"0.7\" fill=\"");
        put(colour);
        put("\" d=\"M");
        put_number(middle);
        svg_ += ',';
        put_number(tip);
        put("L");
        put_number(middle - 5);
        svg_ += ',';
        put_number(base);
        put("L");
        put_number(middle + 5);
        svg_ += ',';
        put_number(base);
        put("Z\"/>\n");
    }

    // Comes after the curves so that the borders and the dashed limits stay visible where a curve
    // runs along them.
    void draw_frames()
    {
        const char* frame = "fill=\"none\" stroke=\"#333333\" stroke-width=\"1\"";
        rect(plot_left, angle_top, plot_right - plot_left, angle_bottom - angle_top, frame);
        rect(plot_left, rb_top, plot_right - plot_left, rb_bottom - rb_top, frame);
        const char* edge = "stroke=\"#b00020\" stroke-width=\"1\" stroke-dasharray=\"3 3\"";
        line(plot_left, rb_y(rb_shown_high), plot_right, rb_y(rb_shown_high), edge);
        line(plot_left, rb_y(rb_shown_low), plot_right, rb_y(rb_shown_low), edge);
    }

    void draw_titles()
    {
        text(plot_left, 32, title(), "font-size=\"18\" font-weight=\"bold\" fill=\"#111111\"");
        text(plot_left, 54, subtitle(), "font-size=\"13\" fill=\"#333333\"");
        text(plot_left, angle_top - 8,
             "Angle of incidence on the surface (solid) and zenith angle (dashed)",
             "font-size=\"12\" fill=\"#333333\"");
        text(plot_left, rb_top - 8,
             "Rb, beam radiation on the surface over that on a horizontal plane: shown from " +
                 shown(rb_shown_low) + " to " + shown(rb_shown_high) + ", clipped beyond",
             "font-size=\"12\" fill=\"#333333\"");
        double middle = (plot_left + plot_right) / 2;
        text(middle, rb_bottom + 44, course_.over_time ? "solar time (hours)" : "day of the year",
             "font-size=\"13\" text-anchor=\"middle\" fill=\"#111111\"");
        double angle_middle = (angle_top + angle_bottom) / 2;
        std::string rotate = "font-size=\"13\" text-anchor=\"middle\" fill=\"#111111\" "
                             "transform=\"rotate(-90 ";
        // The centre of rotation is the text's own anchor, so the word turns on the spot; without
        // it SVG would swing the word about the page's corner.
        append_coordinate(rotate, 30);
        rotate += ' ';
        append_coordinate(rotate, angle_middle);
        rotate += ")\"";
        text(30, angle_middle, "degrees", rotate);
        double rb_middle = (rb_top + rb_bottom) / 2;
        rotate = "font-size=\"13\" text-anchor=\"middle\" fill=\"#111111\" transform=\"rotate(-90 ";
        append_coordinate(rotate, 30);
        rotate += ' ';
        append_coordinate(rotate, rb_middle);
        rotate += ")\"";
        text(30, rb_middle, "Rb", rotate);
    }

    void draw_legend()
    {
        double y = angle_top + 8;
        const char* words = "font-size=\"12\" fill=\"#111111\"";
        // Entries follow the order in which the codes first appeared, 22 pixels apart, and the
        // fixed entries below carry on from the same y, so they move up when there are fewer
        // series.
        for (const series& entry : lines_) {
            std::string style = "stroke=\"";
            style += colour_of(entry.code);
            style += "\" stroke-width=\"2.5\"";
            line(legend_left, y, legend_left + 28, y, style);
            text(legend_left + 36, y + 4, meaning_of(entry.code), words);
            y += 22;
        }
        line(legend_left, y, legend_left + 28, y,
             "stroke=\"#333333\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
        text(legend_left + 36, y + 4, "zenith angle", words);
        y += 22;
        rect(legend_left, y - 7, 28, 14, "fill=\"#1b2a4a\" fill-opacity=\"0.13\"");
        text(legend_left + 36, y + 4, "night (zenith above 90\u00b0)", words);
        y += 22;
        line(legend_left, y, legend_left + 28, y,
             "stroke=\"#b00020\" stroke-width=\"1\" stroke-dasharray=\"3 3\"");
        text(legend_left + 36, y + 4, "limits of Rb shown", words);
        y += 22;
        // White, as this entry stands for the markers of whichever series.
        triangle(legend_left + 14, y - 5, y + 4, "#ffffff");
        text(legend_left + 36, y + 4, "Rb beyond a limit", words);
    }

    const chart_course& course_;
    const std::vector<series>& lines_;
    const solar::input_set& first_;
    const std::optional<solar::input_set>& fixed_;
    double low_ = 0;
    double high_ = 1;
    std::string svg_;
};

// Keeps the rows and writes nothing before end(), since the curves must be sorted and the sunlit
// and dark spans known first.
class svg_writer final : public row_writer {
public:
    svg_writer(output& out, const chart_course& course) : out_(out), course_(course) {}

    void begin() override {}

    bool wants_position() const override { return false; }

    void row(const table_row& row) override
    {
        const solar::input_set& input = row.input;
        const solar::results& r = row.results;
        // A copy, so nothing here depends on the row after the call. It is taken in order of
        // arrival, before any sorting.
        if (!first_)
            first_ = input;
        if (input.code == solar::tracking::fix && !fixed_)
            fixed_ = input;
        // The reference holds only until another series is added, which may move the vector's
        // contents, so it is used at once.
        series& line = series_of(input.code);
        float x = course_.over_time ? input.solar_time : input.day_number;
        line.points.push_back({x, solar::display_degrees(r.incidence_angle, r.deg_to_rad),
                               solar::display_degrees(r.zenith_angle, r.deg_to_rad), r.rb_ratio});
    }

    void end() override
    {
        // Without rows no document is written; the chart could not be drawn, as first_ would be
        // empty.
        if (lines_.empty())
            return;
        // Rows may arrive in any order of x, while the paths, nights and marker runs compare
        // neighbours. The stable sort keeps rows with equal x in order of arrival.
        for (series& line : lines_)
            std::stable_sort(line.points.begin(), line.points.end(),
                             [](const point& a, const point& b) { return a.x < b.x; });
        out_.write(chart(course_, lines_, *first_, fixed_).draw());
    }

private:
    // Finds the series of a code or adds an empty one at the end. The order of first appearance
    // thus sets the order of drawing, of the legend and of the markers.
    series& series_of(solar::tracking code)
    {
        for (series& line : lines_)
            if (line.code == code)
                return line;
        return lines_.emplace_back(series{code, {}});
    }

    // The output is borrowed and must outlive the writer, whereas the course is copied and need
    // not.
    output& out_;
    chart_course course_;
    std::vector<series> lines_;
    std::optional<solar::input_set> first_;
    std::optional<solar::input_set> fixed_;
};

} // namespace

std::unique_ptr<row_writer> make_svg_writer(output& out, const chart_course& course)
{
    return std::make_unique<svg_writer>(out, course);
}

} // namespace table
