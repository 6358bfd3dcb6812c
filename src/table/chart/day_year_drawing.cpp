/*
 * Lays out a day or year chart and writes it as SVG from facts gathered beforehand. Building the
 * drawing settles all that depends on the labels: the ticks are made and thinned, the label rows
 * that remain fix the heights of the two panels, and these fix the y scales. draw() then writes
 * the parts from back to front, and some leave results for later ones: the x axis says where its
 * title goes, and the Rb markers say which ends of the axis need a limit line and a legend entry.
 * columns_of() gives the row writer the plot width the x scale uses, so both must get the same
 * chart size.
 */
#include "table/chart/day_year_drawing.hpp"

#include "table/chart/axes.hpp"
#include "table/chart/page.hpp"
#include "table/chart/style.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace table::chart {

namespace {

// The look of each tracking code, the same in both panels and the legend.
struct code_look {
    const style::stroke& line;
    const char* meaning;
};

code_look look_of(solar::tracking code)
{
    switch (code) {
    case solar::tracking::ns:
        return {style::series[0], "ns: north\u2013south axis"};
    case solar::tracking::ew:
        return {style::series[1], "ew: east\u2013west axis"};
    // Fix, and whatever code is not named above, takes the third stroke.
    default:
        return {style::series[2], "fix: fixed surface"};
    }
}

// The page: a title, the angle panel above the Rb panel, the legend at the right; below
// them a row for each kind of label of the x axis.
struct panels {
    page_layout page;
    band angles;
    band rb;
};

// The left and right edges depend on the size alone, so they can be used before the labels are
// known. The bottom stays 0 until panels_of() has the number of label rows.
page_layout plot_area_of(chart_size size) { return {size, 80, size.width - 240.0, 90, 0}; }

panels panels_of(chart_size size, int label_rows)
{
    panels at{plot_area_of(size), {}, {}};
    // With height 600 and 2 label rows the bottom is 530, which leaves 394 to share: the angles
    // get 90 to 345 and Rb, after the gap of 46, gets 391 to 530.
    at.page.bottom = size.height - 38 - 16 * label_rows;
    double gap = 46;
    double usable = at.page.bottom - at.page.top - gap;
    at.angles = {at.page.top, at.page.top + std::round(usable * 0.646)};
    at.rb = {at.angles.bottom + gap, at.page.bottom};
    return at;
}

} // namespace

// One curve column for each unit of plot width: a chart 900 wide has its plot from 80 to 660 and
// so 580 columns. A finer division would add points that fall within the same unit.
int columns_of(chart_size size)
{
    page_layout page = plot_area_of(size);
    return static_cast<int>(page.right - page.left);
}

namespace {

std::string unit_of(across x)
{
    switch (x) {
    case across::solar_time:
    case across::clock_time:
        return "hours";
    case across::day_of_year:
        return "day of the year";
    // Date and moment both count days; a moment carries its time as the fraction.
    default:
        return "days since 1970-01-01";
    }
}

// The drawing of a day or year chart, once every row is in.
class graph_drawing {
public:
    // The order of the members matters. Initialising panels_ calls fit_x_labels(), which also
    // changes x_axis_, so x_axis_ and x_scale_ have to exist by then, and page_ needs the finished
    // panels. The plot area is worked out anew here because panels_ is not there yet. Where the
    // sun was never up, largest_angle is negative and the angle axis is made for 89.
    graph_drawing(svg_document& svg, const day_year_facts& f, chart_size size)
        : svg_(svg), f_(f),
          x_axis_(x_ticks(f.frame)), x_scale_{f.frame.low, f.frame.high, plot_area_of(size).left,
                                              plot_area_of(size).right},
          panels_(panels_of(size, fit_x_labels(x_axis_, x_scale_, plot_area_of(size)))),
          page_(svg, panels_.page),
          angles_(angle_range(f.largest_angle >= 0 ? f.largest_angle : 89)), rb_(rb_axis())
    {
        // The scale reaches a little beyond the labelled range: 0 to 90 is drawn as -3.6 to 93.6.
        // The panel's bottom goes with the low value because y grows downwards in SVG.
        double pad = 0.04 * (angles_.high - angles_.low);
        angle_scale_ = {angles_.low - pad, angles_.high + pad, panels_.angles.bottom,
                        panels_.angles.top};
        // The wider margin here is where draw_marker_row() puts its triangles, between the end of
        // the axis and the edge of the panel.
        double rb_pad = 0.1 * (rb_.high - rb_.low);
        rb_scale_ = {rb_.low - rb_pad, rb_.high + rb_pad, panels_.rb.bottom, panels_.rb.top};
    }

    // What is written later covers what came before, so the nights come first and the curves lie
    // over the grid. Two steps also depend on earlier ones: draw_titles() needs the x_title_y_ set
    // by draw_x_axis(), and draw_legend() needs the marks that draw_curves() leaves.
    void draw()
    {
        page_.open(day_chart() ? "day" : "year", title(), description());
        // Both names are used again in the clip-path attributes of the faint curves, so a name
        // changed here must be changed there too.
        page_.clips({{"angle-panel", panels_.angles}, {"rb-panel", panels_.rb}});
        draw_nights();
        draw_x_axis();
        page_.y_axis(value_ticks(angles_, "\u00b0"), angle_scale_, "angle");
        page_.y_axis(value_ticks(rb_, ""), rb_scale_, "rb");
        draw_curves();
        draw_frames();
        draw_titles();
        draw_legend();
        page_.close();
    }

private:
    bool day_chart() const { return over_time(f_.frame.x); }

    static axis_ticks x_ticks(const chart_frame& frame)
    {
        switch (frame.x) {
        case across::solar_time:
        case across::clock_time:
            return hour_ticks(frame.low, frame.high);
        case across::day_of_year:
            return day_of_year_ticks(frame.low, frame.high, frame.leap);
        default:
            return date_ticks(frame.low, frame.high);
        }
    }

    static bool has_tick_labels(const axis_ticks& axis)
    {
        // Thinning empties labels but leaves their ticks in place, so a list with ticks may still
        // have nothing to write.
        return std::any_of(axis.ticks.begin(), axis.ticks.end(),
                           [](const tick& t) { return !t.label.empty(); });
    }

    // Thins the x axis's labels and bands to what fits; the rows of labels that are left
    // (at least one).
    static int fit_x_labels(axis_ticks& axis, const scale& x, const page_layout& page)
    {
        thin_tick_labels(axis, x);
        keep_fitting_bands(axis, x, page);
        // Counted after both steps above, since either can empty a row. Tick labels with one kind
        // of band make 2 rows, which take 32 units from the panels.
        int rows = (axis.bands.empty() ? 0 : 1) + (axis.outer_bands.empty() ? 0 : 1) +
                   (has_tick_labels(axis) ? 1 : 0);
        return std::max(rows, 1);
    }

    tick_range rb_axis() const
    {
        // A range that was asked for wins over the data, even where the curves leave it.
        if (f_.options.rb_range)
            return ticks_within(f_.options.rb_range->low, f_.options.rb_range->high);
        // Without a row in colour there is no median to take, so the axis gets a plain 0 to 1.
        if (f_.rb.count() == 0)
            return round_range(0, 1);
        // Rb climbs steeply as the sun nears the horizon, and a few such values would flatten the
        // rest of the curve. The cap goes by the median, which they hardly move; what lies above
        // it is drawn at the end of the axis with a marker.
        double largest = std::min(f_.rb.largest(), rb_cap_of_median * f_.rb.median());
        return round_range(0, largest);
    }

    std::string place() const
    {
        std::string words = "latitude " + shown(f_.first.latitude) + "\u00b0";
        // The first row decides for the whole chart whether a longitude is named. Rows that differ
        // give a range from west to east.
        if (f_.first_row.clock) {
            auto [west, east] = f_.longitudes;
            words += ", longitude " + shown(west) + "\u00b0";
            if (east != west)
                words += " to " + shown(east) + "\u00b0";
        }
        return words;
    }

    // The title names the place and when; where that is too wide for the page, the
    // subtitle takes the when.
    bool title_fits() const
    {
        // The long form is measured whichever form is then used, so title() and subtitle() come to
        // the same answer and the when is not given twice or lost between them.
        return text_width("Solar angles at " + place() + ", " + when(), style::title_font.size) <=
               panels_.page.caption_width();
    }

    std::string title() const
    {
        return "Solar angles at " + place() + (title_fits() ? ", " + when() : "");
    }

    std::string when() const
    {
        std::string words;
        const table_row& row = f_.first_row;
        // What the x axis does not show is taken from the first row: a day chart names its day, a
        // year chart its time. A chart of moments gives both ends of its range instead.
        switch (f_.frame.x) {
        case across::solar_time:
        case across::clock_time:
            words += row.dated ? date_text(row.date) + " (day " + shown(row.input.day_number) + ")"
                               : "day " + shown(row.input.day_number);
            break;
        case across::moment:
            words += moment_text(f_.frame.low) + " to " + moment_text(f_.frame.high) + " (" +
                     offset_text(row.utc_offset) + ")";
            break;
        default:
            if (row.clock)
                words += "clock time " + shown(row.clock_time) + " h (" +
                         offset_text(row.utc_offset) + ")";
            else
                words += "solar time " + shown(row.input.solar_time) + " h";
            // The frame holds dates as doubles, so they are turned back into whole day serials
            // first. A day-of-year axis has no dates to name.
            if (f_.frame.x == across::date)
                words += ", " + date_text(date_of(static_cast<std::int64_t>(f_.frame.low))) +
                         " to " + date_text(date_of(static_cast<std::int64_t>(f_.frame.high)));
        }
        return words;
    }

    std::string surface_words(bool full) const
    {
        // No fix row was seen, so there is no single tilt and azimuth to give.
        if (!f_.fixed)
            return full ? "tracking surfaces only: their tilt and azimuth follow the sun"
                        : "tracking surfaces only";
        return "fixed surface: tilt " + shown(f_.fixed->slope_degrees) + "\u00b0, azimuth " +
               shown(f_.fixed->azimuth_degrees) + "\u00b0" +
               (full ? " (0 due south, east negative)" : "");
    }

    std::string subtitle() const
    {
        // The candidates run from the longest to the shortest. Where the title has the when, this
        // prefix is empty and the last two are the same; otherwise the last one gives up the
        // surface to keep the when.
        std::string words = title_fits() ? "" : when() + "; ";
        return fitted({words + surface_words(true), words + surface_words(false),
                       title_fits() ? surface_words(false) : when()},
                      panels_.page.caption_width(), style::subtitle_font.size);
    }

    std::string x_title() const
    {
        const table_row& row = f_.first_row;
        switch (f_.frame.x) {
        case across::solar_time:
            return "solar time (hours)";
        case across::clock_time:
            // The zone is empty where none was given or its name starts with UTC; the offset of
            // the first row is written then.
            if (!f_.frame.zone.empty())
                return "clock time (hours, civil time of " + f_.frame.zone + ")";
            return "clock time (hours, standard time " + offset_text(row.utc_offset) + ")";
        case across::day_of_year:
            return f_.frame.leap ? "day of the year (1 = 1 January; months of a leap year)"
                                 : "day of the year (1 = 1 January; months of a year of 365 days)";
        case across::date:
            return "date";
        case across::moment:
            if (!f_.frame.zone.empty())
                return "date and clock time (civil time of " + f_.frame.zone + ")";
            return "date and clock time (" + offset_text(row.utc_offset) + ")";
        }
        return "";
    }

    std::string codes_text() const
    {
        std::string names;
        // One code gives "ns", two give "ns and ew", three give "ns, ew and fix".
        for (std::size_t i = 0; i < f_.lines.size(); ++i)
            names += std::string(i == 0                     ? ""
                                 : i + 1 == f_.lines.size() ? " and "
                                                            : ", ") +
                     std::string(code_name(f_.lines[i].code));
        return names;
    }

    std::string description() const
    {
        std::string words = std::string(day_chart() ? "Day" : "Year") +
                            " chart drawn by solar-table: the angle of incidence on the surface "
                            "for " +
                            codes_text() +
                            " and the zenith angle in the upper panel, Rb in the lower one, "
                            "against the " +
                            x_title() + ". ";
        // Written out in full, as no page width limits this text the way it does the title and
        // subtitle.
        words += "Solar angles at " + place() + ", " + when() + "; " + surface_words(true) + ".";
        if (!f_.nights.spans().empty())
            words += " Night is shaded.";
        words += f_.options.night == night_style::faint
                     ? " Night and the sun behind the surface are drawn thin and grey."
                     : " Night and the sun behind the surface are left out.";
        return words;
    }

    void draw_nights()
    {
        svg_.open_group("class=\"nights\"");
        std::string attributes = "class=\"night\" " + style::shade_attributes(style::night);
        for (auto [from, to] : f_.nights.spans()) {
            double left = x_scale_.at(from);
            // SVG does not render a rectangle of width 0, and a night of a single row can begin
            // and end at the same x. Half a unit keeps it visible.
            double width = std::max(x_scale_.at(to) - left, 0.5);
            for (const band& panel : {panels_.angles, panels_.rb})
                svg_.rect(left, panel.top, width, panel.bottom - panel.top, attributes);
        }
        svg_.close_group();
    }

    // The x axis: its ticks and grid lines in both panels, then under the lower one a row
    // of tick labels and a row of each kind of band (months, years).
    void draw_x_axis()
    {
        std::string mark = style::tick_attributes();
        std::string lowest_mark = "class=\"tick x\" " + mark;
        // Each row of labels that is written moves this down by 16, the same step that panels_of()
        // reserved for each row. A change to one needs the other.
        double row_y = panels_.rb.bottom + 18;
        for (const tick& t : x_axis_.ticks) {
            double x = x_scale_.at(t.value);
            page_.x_tick(x, panels_.angles, t.minor, mark);
            page_.x_tick(x, panels_.rb, t.minor, lowest_mark);
            if (!t.label.empty())
                page_.tick_label(x, row_y, t.label, "x");
        }
        // This must ask the same question as fit_x_labels(), or the rows written would not match
        // the space kept for them.
        if (has_tick_labels(x_axis_))
            row_y += 16;
        for (const auto* bands : {&x_axis_.bands, &x_axis_.outer_bands}) {
            if (bands->empty())
                continue;
            for (const tick& b : *bands)
                page_.tick_label(x_scale_.at(b.value), row_y, b.label,
                                 bands == &x_axis_.bands ? "band" : "outer-band");
            row_y += 16;
        }
        // With height 600 and 2 label rows the rows stand at 548 and 564 and the title at 586.
        // Where there is a label row, the title is always 14 above the lower edge.
        x_title_y_ = row_y + 6;
    }

    // Tick labels that would run into each other keep only every second, third, ...
    static void thin_tick_labels(axis_ticks& axis, const scale& x)
    {
        // Pointers into axis.ticks, valid because the list itself neither grows nor shrinks here.
        std::vector<tick*> labelled;
        double widest = 0;
        for (tick& t : axis.ticks) {
            if (t.label.empty())
                continue;
            labelled.push_back(&t);
            widest = std::max(widest, text_width(t.label, style::tick_font.size));
        }
        // Stays this large when there are fewer than two labels, so that `every` comes out as 1
        // and nothing is cleared.
        double spacing = 1e9;
        for (std::size_t i = 1; i < labelled.size(); ++i)
            spacing = std::min(spacing, x.at(labelled[i]->value) - x.at(labelled[i - 1]->value));
        // The narrowest gap decides for the whole axis. With a widest label of 30 and a gap of 20,
        // 36 / 20 is rounded up to 2, so every second label stays, beginning with the first.
        auto every = static_cast<std::size_t>(std::ceil((widest + 6) / spacing));
        for (std::size_t i = 0; every > 1 && i < labelled.size(); ++i)
            if (i % every != 0)
                labelled[i]->label.clear();
    }

    // Labels of months and years, each left out where it does not fit its stretch (the
    // room between the ticks around it).
    static void keep_fitting_bands(axis_ticks& axis, const scale& x, const page_layout& page)
    {
        // All ticks count as edges, labelled or not, together with both ends of the plot. The ends
        // are added last, so the list has to be sorted before upper_bound() can search it.
        std::vector<double> edges;
        for (const tick& t : axis.ticks)
            edges.push_back(x.at(t.value));
        edges.push_back(page.left);
        edges.push_back(page.right);
        std::sort(edges.begin(), edges.end());
        for (auto* bands : {&axis.bands, &axis.outer_bands}) {
            std::vector<tick> kept;
            for (const tick& b : *bands) {
                // The first edge to the right of the label; the one before it is the left end of
                // its stretch. With edges at 80, 130 and 180, a label at 105 has the room from 80
                // to 130, which is 50.
                auto right = std::upper_bound(edges.begin(), edges.end(), x.at(b.value));
                // A label outside the plot, or exactly on its right end, has no edge to its right
                // or none to its left, and reading the neighbour would leave the list. It gets a
                // room of 0.
                bool inside = right != edges.end() && right != edges.begin();
                double room = inside ? *right - *(right - 1) : 0;
                // Only the inner bands are measured; the outer ones are kept whatever their width.
                // The allowance of 2 lets a label run slightly over its stretch.
                if (bands == &axis.outer_bands ||
                    text_width(b.label, style::tick_font.size) <= room + 2)
                    kept.push_back(b);
            }
            *bands = std::move(kept);
        }
    }

    std::string curve_attributes(const std::string& quantity, solar::tracking code, ink how,
                                 std::string_view width, const char* clip) const
    {
        const style::stroke& look = look_of(code).line;
        // A faint curve takes the common grey and thin width, whatever `width` says, but keeps the
        // dashes of its code, which still tell the codes apart.
        bool faint = how == ink::faint;
        std::string attributes =
            "class=\"curve " + quantity + (faint ? " faint" : "") + "\" " +
            attribute("data-code", std::string(code_name(code))) + " fill=\"none\" " +
            style::stroke_attributes(
                {faint ? style::faint : look.colour, faint ? style::faint_line.width : width}) +
            " stroke-linejoin=\"round\"" + style::dash_attributes(look.dashes);
        // The angle axis is made for daytime values, so a zenith angle of 130 at midnight would
        // run out of the panel without the clip. Curves in colour do not use `clip`: their angles
        // fit the axis and their Rb is held within it.
        if (faint)
            attributes += std::string(" clip-path=\"url(#") + clip + ")\"";
        return attributes;
    }

    // The line of `curve` in `how`, each point mapped through `y`, in column order,
    // broken where the other ink was in between.
    template <typename Y>
    void draw_line(const chart_curve& curve, ink how, std::string attributes, Y y)
    {
        const column_curve& points = how == ink::colour ? curve.colour() : curve.faint();
        if (points.empty())
            return;
        svg_.begin_path(attributes);
        // The last column that had points, or -1 before the first. Empty columns are skipped
        // without touching it, so that hourly rows spread over some 580 columns still make one
        // line.
        int before = -1;
        for (int column = 0; column < points.columns(); ++column) {
            if (!points.used(column))
                continue;
            curve_point kept[4];
            int count = points.points_of(column, kept);
            // A new stretch starts with a move instead of a line; otherwise a stroke would cross
            // the gap where the curve was in the other ink.
            bool fresh = before < 0 || curve.breaks(how, before, column);
            for (int i = 0; i < count; ++i) {
                if (fresh && i == 0)
                    svg_.move_to(x_scale_.at(kept[i].x), y(kept[i].y));
                else
                    svg_.line_to(x_scale_.at(kept[i].x), y(kept[i].y));
            }
            before = column;
        }
        svg_.end_path();
    }

    double angle_y(double degrees) const { return angle_scale_.at(degrees); }
    double rb_y(double rb) const { return rb_scale_.at(rb); }

    // The zenith angle beneath everything, a wide pale band; the faint lines beneath
    // those in colour; Rb in colour held within its axis, with markers where it leaves.
    void draw_curves()
    {
        auto angle = [this](double degrees) { return angle_y(degrees); };
        std::string zenith = "class=\"curve zenith\" fill=\"none\" " +
                             style::stroke_attributes(style::zenith_band) +
                             " stroke-linejoin=\"round\" stroke-linecap=\"round\"";
        // Drawn before the incidence lines, so that one which coincides with the zenith angle
        // still shows on top of the wide band.
        draw_line(f_.zenith, ink::colour, zenith, angle);
        if (f_.options.night == night_style::faint)
            draw_faint_curves();
        for (const series& line : f_.lines)
            draw_line(line.incidence, ink::colour,
                      curve_attributes("incidence", line.code, ink::colour, style::curve_width, ""),
                      angle);
        // Beyond the axis the curve runs flat along its end rather than into the margin, which
        // belongs to the triangles.
        auto clamped_rb = [this](double rb) { return rb_y(std::clamp(rb, rb_.low, rb_.high)); };
        // The index goes along with each marker, since marked_ is kept by place in f_.lines and
        // not by code.
        for (std::size_t i = 0; i < f_.lines.size(); ++i) {
            const series& line = f_.lines[i];
            draw_line(line.rb, ink::colour,
                      curve_attributes("rb", line.code, ink::colour, style::rb_curve_width, ""),
                      clamped_rb);
            draw_markers(line, i);
        }
        // Placing the markers side by side needs those of all codes, so this waits for the loop to
        // end.
        draw_marker_row();
        draw_limits();
    }

    void draw_faint_curves()
    {
        auto angle = [this](double degrees) { return angle_y(degrees); };
        // Not held within the axis as Rb in colour is; here the clip path cuts off what leaves the
        // panel.
        auto rb = [this](double value) { return rb_y(value); };
        std::string_view width = style::faint_line.width;
        std::string zenith = "class=\"curve zenith faint\" fill=\"none\" " +
                             style::stroke_attributes(style::faint_zenith) +
                             " clip-path=\"url(#angle-panel)\"";
        draw_line(f_.zenith, ink::faint, zenith, angle);
        for (const series& line : f_.lines) {
            draw_line(line.incidence, ink::faint,
                      curve_attributes("incidence", line.code, ink::faint, width, "angle-panel"),
                      angle);
            draw_line(line.rb, ink::faint,
                      curve_attributes("rb", line.code, ink::faint, width, "rb-panel"), rb);
        }
    }

    // Each stretch of Rb in colour beyond an end of its axis gets a triangle in the
    // margin there, pointing outwards; the markers of the codes stand side by side.
    void draw_markers(const series& line, std::size_t index)
    {
        const column_curve& points = line.rb.colour();
        if (points.empty())
            return;
        // The upper and the lower end are searched separately, as one curve can leave its axis at
        // both.
        for (bool below : {false, true}) {
            double limit = below ? rb_.low : rb_.high;
            // The first column of the stretch being followed, or -1 while the curve is within the
            // axis.
            int start = -1;
            int before = -1;
            // Ends the open stretch, if there is one, and puts its marker halfway between the
            // first point of its first column and the last point of its last. Clearing `start`
            // lets the next stretch begin.
            auto finish = [&](int last) {
                if (start < 0)
                    return;
                curve_point a[4];
                curve_point b[4];
                points.points_of(start, a);
                int n = points.points_of(last, b);
                marker((a[0].x + b[n - 1].x) / 2, below, index, line.code);
                start = -1;
            };
            for (int column = 0; column < points.columns(); ++column) {
                if (!points.used(column))
                    continue;
                bool out = points.beyond(column, limit, below);
                // A break in the line ends a stretch even if the curve is beyond the axis on both
                // sides of it, so each piece gets a triangle of its own. The column in hand can
                // then open the next stretch below.
                if (start >= 0 && (!out || line.rb.breaks(ink::colour, before, column)))
                    finish(before);
                if (out && start < 0)
                    start = column;
                before = column;
            }
            // A stretch that lasts to the end of the curve has no later column to close it.
            finish(before);
        }
    }

    // Only notes the marker; draw_marker_row() moves and draws it. The flags set here are what
    // draw_limits() and the legend go by.
    void marker(double x, bool below, std::size_t index, solar::tracking code)
    {
        markers_.push_back({x_scale_.at(x), below, index, code});
        (below ? beyond_low_ : beyond_high_) = true;
        marked_[index] = true;
    }

    // The markers of one end side by side where they would overlap, in the order of
    // their places.
    void draw_marker_row()
    {
        // A triangle is 10 wide, so this leaves 1 between neighbours.
        constexpr double apart = 11;
        std::stable_sort(markers_.begin(), markers_.end(),
                         [](const placed_marker& a, const placed_marker& b) {
                             // false sorts before true, so the markers of the high end come first,
                             // each end from left to right. The passes below rely on neighbours in
                             // the list being neighbours on the page.
                             return a.below != b.below ? a.below < b.below : a.x < b.x;
                         });
        // First pass, left to right: a marker too close to the one before it moves right. Places
        // 650 and 652 become 650 and 661.
        for (std::size_t i = 1; i < markers_.size(); ++i)
            if (markers_[i].below == markers_[i - 1].below)
                markers_[i].x = std::max(markers_[i].x, markers_[i - 1].x + apart);
        // Second pass, right to left: markers pushed past the right end come back and push their
        // neighbours left. With the plot ending at 660 the last may stand at 654 at most, so 650
        // and 661 become 643 and 654. The left limit is applied last and wins over the spacing
        // where there are too many to fit.
        for (std::size_t i = markers_.size(); i-- > 0;) {
            double room = panels_.page.right - 6;
            if (i + 1 < markers_.size() && markers_[i + 1].below == markers_[i].below)
                room = markers_[i + 1].x - apart;
            markers_[i].x = std::max(std::min(markers_[i].x, room), panels_.page.left + 6);
        }
        for (const placed_marker& m : markers_) {
            // The triangle stands in the margin between the end of the axis and the edge of the
            // panel, 2 clear of each. Since y grows downwards, the high side subtracts from the
            // axis end and the low side adds to it.
            double edge = rb_scale_.at(m.below ? rb_.low : rb_.high);
            double tip = m.below ? panels_.rb.bottom - 2 : panels_.rb.top + 2;
            double base = m.below ? edge + 2 : edge - 2;
            std::string attributes = "class=\"marker rb-beyond\" " +
                                     attribute("data-code", std::string(code_name(m.code))) +
                                     (m.below ? " data-side=\"low\"" : " data-side=\"high\"");
            triangle(m.x, tip, base, look_of(m.code).line.colour, attributes);
        }
    }

    void triangle(double middle, double tip, double base, std::string_view colour,
                  const std::string& attributes)
    {
        svg_.begin_path(attributes + " " + style::stroke_attributes(style::marker_edge) +
                        " fill=\"" + std::string(colour) + "\"");
        svg_.move_to(middle, tip);
        svg_.line_to(middle - 5, base);
        svg_.line_to(middle + 5, base);
        svg_.close_subpath();
        svg_.end_path();
    }

    // The ends of the Rb axis where a curve leaves it, dashed.
    void draw_limits()
    {
        for (bool below : {false, true}) {
            // The flags are set as markers are made, so this has to run after draw_markers() has
            // seen every curve.
            if (!(below ? beyond_low_ : beyond_high_))
                continue;
            double y = rb_scale_.at(below ? rb_.low : rb_.high);
            svg_.line(panels_.page.left, y, panels_.page.right, y,
                      std::string("class=\"rb-limit\" ") +
                          (below ? "data-side=\"low\" " : "data-side=\"high\" ") +
                          style::stroke_attributes(style::axis_end));
        }
    }

    void draw_frames()
    {
        page_.frame(panels_.angles, frame_of("angles", angle_scale_, "degrees", angles_));
        page_.frame(panels_.rb, frame_of("rb", rb_scale_, "Rb", rb_));
    }

    // Passes on two y ranges: the one the panel spans with its margins, such as -3.6 to 93.6, and
    // the one its ticks cover, such as 0 to 90.
    frame_data frame_of(const std::string& panel, const scale& y, const std::string& unit,
                        const tick_range& labelled) const
    {
        return {panel,
                x_scale_.data_low,
                x_scale_.data_high,
                unit_of(f_.frame.x),
                y.data_low,
                y.data_high,
                unit,
                std::pair{labelled.low, labelled.high}};
    }

    void draw_titles()
    {
        page_.title(32, title());
        page_.subtitle(54, subtitle());
        page_.heading(panels_.angles,
                      {"Angle of incidence on the surface, and the zenith angle (degrees)",
                       "Incidence and zenith angles (degrees)", "Angles (degrees)"});
        page_.heading(panels_.rb,
                      {"Rb, beam radiation on the surface over that on a horizontal plane",
                       "Rb, beam on the surface over that on a horizontal plane", "Rb"});
        // The shorter form is cut at the first " (", so "clock time (hours, ...)" becomes "clock
        // time". A title without a bracket, such as "date", gives the same text twice. New titles
        // in x_title() should keep their details in such a bracket.
        std::string x = x_title();
        page_.x_title(x_title_y_, {x, x.substr(0, x.find(" ("))});
        page_.y_title(30, panels_.angles.middle(), "degrees");
        page_.y_title(30, panels_.rb.middle(), "Rb");
    }

    void draw_legend()
    {
        chart_legend key = page_.legend(panels_.angles);
        code_entries(key);
        // The zenith line has colour only where the sun was up; without that there is no band to
        // explain.
        if (f_.zenith.any(ink::colour))
            key.entry("zenith", "zenith angle", [&](double x, double y) {
                svg_.line(x + 3, y, x + 25, y,
                          style::stroke_attributes(style::zenith_band) +
                              " stroke-linecap=\"round\"");
            });
        bool night = !f_.nights.spans().empty();
        bool behind =
            std::any_of(f_.lines.begin(), f_.lines.end(), [](const series& s) { return s.behind; });
        // With neither night nor `behind` this still names the second, but both uses below first
        // check that one of them holds.
        std::string why = night && behind ? "night, or the sun behind the surface"
                          : night         ? "night"
                                          : "the sun behind the surface";
        bool faint = f_.options.night == night_style::faint;
        // This entry and the "hidden" note further down exclude each other: the same rows are
        // either drawn grey or left out.
        if ((night || behind) && faint)
            key.line_entry("faint", why + ": thin and grey", style::faint_line);
        if (night)
            key.shade_entry("night", "night (zenith angle 90\u00b0 or more): shaded", style::night);
        if (beyond_low_ || beyond_high_)
            rb_limit_entries(key);
        key.note("rb-axis", f_.options.rb_range
                                ? "The Rb axis is the range given."
                                : "The Rb axis shows the daytime values up to " +
                                      shown(rb_cap_of_median) + " times their median.");
        if ((night || behind) && !faint)
            key.note("hidden", "Left out: " + why + ".");
        if (!f_.zenith.any(ink::colour))
            key.note("no-sun", "The sun stays below the horizon.");
        coinciding(key);
        key.close();
    }

    // A code drawn only thin and grey (a polar night) shows so; left out, it is not
    // listed.
    void code_entries(chart_legend& key)
    {
        for (const series& line : f_.lines) {
            code_look look = look_of(line.code);
            // Whether the code has any point with the sun in front of the surface; if not, the
            // sample takes the grey of its curve but keeps the code's dashes.
            bool colour = line.incidence.any(ink::colour);
            if (!colour && f_.options.night == night_style::hide)
                continue;
            key.line_entry(std::string(code_name(line.code)),
                           std::string(look.meaning) + (colour ? "" : " (thin and grey only)"),
                           {colour ? look.line.colour : style::faint,
                            colour ? look.line.width : style::faint_line.width, look.line.dashes});
        }
    }

    void rb_limit_entries(chart_legend& key)
    {
        key.line_entry("rb-limit", "end of the Rb axis", style::axis_end);
        key.entry("rb-beyond", "Rb beyond it, drawn at the end", [&](double x, double y) {
            double at = x + 5;
            // The sample shows one triangle for each code that has a marker in the chart. The
            // place moves on only for those, so codes without one leave no gap.
            for (std::size_t i = 0; i < f_.lines.size(); ++i) {
                if (!marked_[i])
                    continue;
                triangle(at, y - 5, y + 4, look_of(f_.lines[i].code).line.colour, "");
                at += 11;
            }
        });
    }

    // Pairs of curves whose parts in colour are the same throughout, to a tenth of a
    // pixel: one hides the other, so the legend says so.
    void coinciding(chart_legend& key)
    {
        // A tenth of a page unit turned into degrees: a scale of 97.2 degrees over a panel 255
        // high gives about 0.038.
        double angle_tolerance = 0.1 * (angle_scale_.data_high - angle_scale_.data_low) /
                                 (panels_.angles.bottom - panels_.angles.top);
        double rb_tolerance =
            0.1 * (rb_scale_.data_high - rb_scale_.data_low) / (panels_.rb.bottom - panels_.rb.top);
        std::vector<std::string> same;
        for (std::size_t i = 0; i < f_.lines.size(); ++i) {
            std::string a(code_name(f_.lines[i].code));
            // This happens with a fixed surface of tilt 0, for which the angle of incidence is the
            // zenith angle itself.
            if (f_.lines[i].incidence.matches(f_.zenith, angle_tolerance))
                same.push_back("the incidence angle of " + a + " is the zenith angle");
            // Starting after i takes each pair once and never compares a curve with itself.
            for (std::size_t j = i + 1; j < f_.lines.size(); ++j) {
                std::string b(code_name(f_.lines[j].code));
                if (f_.lines[i].incidence.matches(f_.lines[j].incidence, angle_tolerance))
                    same.push_back("the incidence angles of " + a + " and " + b + " are the same");
                if (f_.lines[i].rb.matches(f_.lines[j].rb, rb_tolerance))
                    same.push_back("Rb of " + a + " and " + b + " is the same");
            }
        }
        if (same.empty())
            return;
        key.gap(6);
        std::string words = "Drawn on top of each other in colour: ";
        for (std::size_t i = 0; i < same.size(); ++i)
            words += (i == 0 ? "" : "; ") + same[i];
        key.note("same", words + ".");
    }

    svg_document& svg_;
    // Held by reference, so the facts have to outlive the drawing; draw_day_year() uses it up
    // within one statement.
    const day_year_facts& f_;
    axis_ticks x_axis_;
    scale x_scale_;
    panels panels_;
    chart_page page_;
    tick_range angles_;
    tick_range rb_;
    scale angle_scale_;
    scale rb_scale_;
    // Set by draw_x_axis() and read by draw_titles().
    double x_title_y_ = 0;
    // Whether a curve in colour leaves the Rb axis at its low or high end; set by marker().
    bool beyond_low_ = false;
    bool beyond_high_ = false;
    // One place for each entry of f_.lines, in the same order, true once that code has a marker.
    // Its size limits the number of series to three.
    std::array<bool, 3> marked_{};
    struct placed_marker {
        double x; // on the page
        bool below;
        // The place of its series in f_.lines.
        std::size_t index;
        solar::tracking code;
    };
    std::vector<placed_marker> markers_;
};

} // namespace

void draw_day_year(svg_document& svg, const day_year_facts& facts, chart_size size)
{
    graph_drawing(svg, facts, size).draw();
}

} // namespace table::chart
