/*
 * Draws the annual irradiation of a sweep of tilts and azimuths as a heat map with contour lines
 * and a mark at the best orientation. The cells are first sorted into a grid, where combinations
 * without a value stay NaN and are left out of both map and contours. Contours are traced in
 * degrees, one level at a time, and turned into pixels only when drawn. The constructor settles
 * the range, the best cell, the colours and the scales; draw then paints from the back to the
 * front and writes the legend last, because it names the levels the contours used.
 */
#include "table/chart/orientation_drawing.hpp"

#include "table/chart/axes.hpp"
#include "table/chart/heat.hpp"
#include "table/chart/page.hpp"
#include "table/chart/style.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace table::chart {

namespace {

using polyline = std::vector<std::pair<double, double>>;

// The sweep as a grid: its azimuths across, its tilts up, NaN where it has no value.
struct sweep_grid {
    // Both axes are ascending and without duplicates, which the search in grid_of and the
    // neighbour arithmetic on cells and contours rely on.
    std::vector<double> xs;
    std::vector<double> ys;
    std::vector<double> values; // by row of ys

    // Rows follow each other: with three azimuths, the node at x 2, y 1 is value 5.
    double at(std::size_t x, std::size_t y) const { return values[y * xs.size() + x]; }
};

// The cells may come in any order and need not fill the grid. Where two have the same tilt and
// azimuth, the later one's sum stays.
sweep_grid grid_of(const std::vector<orientation_cell>& cells)
{
    sweep_grid g;
    for (const orientation_cell& c : cells) {
        g.xs.push_back(c.azimuth);
        g.ys.push_back(c.tilt);
    }
    for (auto* axis : {&g.xs, &g.ys}) {
        // std::unique removes only equal neighbours, so the axis has to be sorted first. Equality
        // is exact: azimuths that differ by a rounding get columns of their own.
        std::sort(axis->begin(), axis->end());
        axis->erase(std::unique(axis->begin(), axis->end()), axis->end());
    }
    g.values.assign(g.xs.size() * g.ys.size(), std::numeric_limits<double>::quiet_NaN());
    auto index = [](const std::vector<double>& axis, double v) {
        // The search finds the value itself, as every v looked up was put on that axis above.
        return static_cast<std::size_t>(std::lower_bound(axis.begin(), axis.end(), v) -
                                        axis.begin());
    };
    for (const orientation_cell& c : cells)
        g.values[index(g.ys, c.tilt) * g.xs.size() + index(g.xs, c.azimuth)] = c.kwh;
    return g;
}

// The contour lines at `level` by marching squares, each square's crossings joined into
// lines through the edges they share: a line ends where it meets the grid's edge or a
// square without every value, and is closed (its first point again) when it goes round.
class contour_tracer {
public:
    contour_tracer(const sweep_grid& g, double level) : g_(g), level_(level) {}

    // Adds to segments_ and ends_ without clearing them, so a tracer serves for one call; another
    // level needs a new tracer.
    std::vector<polyline> lines()
    {
        for (std::size_t y = 0; y + 1 < g_.ys.size(); ++y)
            for (std::size_t x = 0; x + 1 < g_.xs.size(); ++x)
                square(x, y);
        std::vector<polyline> found;
        std::vector<bool> used(segments_.size(), false);
        // Open lines first, from an end that only one segment reaches; then the loops.
        for (bool open : {true, false})
            for (std::size_t s = 0; s < segments_.size(); ++s) {
                if (used[s])
                    continue;
                const auto& [a, b] = segments_[s];
                // An edge borders at most two squares and each square uses it at most once, so it
                // has one or two segments. One means that a line ends there. Whatever the first
                // pass leaves unused belongs to loops, which can be entered anywhere.
                if (open && ends_[a].size() != 1 && ends_[b].size() != 1)
                    continue;
                // Starts at the free end. From the shared end the walk would stop after one
                // segment and leave the rest of the line to be found as a separate piece.
                std::size_t from = open && ends_[a].size() != 1 ? b : a;
                found.push_back(walk(s, from, used));
            }
        return found;
    }

private:
    // An edge of the grid: its lower or left node and whether it runs up.
    using edge = std::size_t;

    // Each node owns two numbers, even for the edge to its right and odd for the one going up: on
    // a grid five wide, node x 2, y 1 is 7 and owns 14 and 15. Neighbouring squares thus give
    // their common edge the same number, which is what joins their segments.
    edge across_edge(std::size_t x, std::size_t y) const { return 2 * (y * g_.xs.size() + x); }
    edge up_edge(std::size_t x, std::size_t y) const { return across_edge(x, y) + 1; }

    // A value equal to the level counts as above, so each node has one definite side and two
    // squares agree on whether their common edge is crossed.
    bool above(double v) const { return v >= level_; }

    // The corners counter-clockwise from the lower left; the edges below, right, above,
    // left.
    void square(std::size_t x, std::size_t y)
    {
        std::array<double, 4> v = {g_.at(x, y), g_.at(x + 1, y), g_.at(x + 1, y + 1),
                                   g_.at(x, y + 1)};
        // A comparison with NaN is false, so a missing corner would pass for one below the level
        // and produce a line that no data supports.
        if (std::any_of(v.begin(), v.end(), [](double d) { return std::isnan(d); }))
            return;
        // Edge i runs from corner i to corner i + 1, the last one back to corner 0; cut and the
        // loop below depend on this pairing.
        std::array<edge, 4> edges = {across_edge(x, y), up_edge(x + 1, y), across_edge(x, y + 1),
                                     up_edge(x, y)};
        // Bit i is set when corner i is above the level: the two lower corners alone give 1 + 2 =
        // 3.
        int kind = 0;
        for (int i = 0; i < 4; ++i)
            kind |= above(v[static_cast<std::size_t>(i)]) ? 1 << i : 0;
        // The mean of the corners stands in for the unknown value in the middle; only the two
        // diagonal cases use it.
        bool centre_above = above((v[0] + v[1] + v[2] + v[3]) / 4);
        // The edges each crossing joins, by which corners are above the level: the two
        // that cut off a lone corner, two such pairs where opposite corners are above
        // (which of them the centre decides).
        auto cut = [&](int corner) {
            add(edges[static_cast<std::size_t>((corner + 3) % 4)],
                edges[static_cast<std::size_t>(corner)]);
        };
        switch (kind) {
        case 0:
        case 15:
            return;
        case 5:
            // Corners 0 and 2 are above. A centre above joins them, so the lines cut off corners 1
            // and 3; a centre below separates them, and they are cut off themselves.
            centre_above ? (cut(1), cut(3)) : (cut(0), cut(2));
            return;
        case 10:
            centre_above ? (cut(0), cut(2)) : (cut(1), cut(3));
            return;
        default:
            break;
        }
        // One corner on its own side (or three, the same line), else two beside each
        // other: the line runs between the two edges where the sides change.
        std::array<edge, 2> crossed{};
        std::size_t n = 0;
        // Kind 3 changes sides between corners 1 and 2 and between 3 and 0, giving the right and
        // left edges. The kinds that get here have exactly two changes, so both places of crossed
        // are filled; the diagonal ones would have four and overrun it.
        for (int i = 0; i < 4; ++i) {
            bool here = (kind >> i & 1) != 0;
            bool next = (kind >> ((i + 1) % 4) & 1) != 0;
            if (here != next)
                crossed[n++] = edges[static_cast<std::size_t>(i)];
        }
        add(crossed[0], crossed[1]);
    }

    void add(edge a, edge b)
    {
        // The size before the append is the index the new segment is about to get, so both ends
        // must be noted first.
        ends_[a].push_back(segments_.size());
        ends_[b].push_back(segments_.size());
        segments_.emplace_back(a, b);
    }

    // Where the level crosses an edge, interpolated between its two nodes.
    std::pair<double, double> point_on(edge e) const
    {
        // Undoes the numbering of across_edge and up_edge: half the number is the node, the
        // remainder tells the direction.
        std::size_t node = e / 2;
        std::size_t x = node % g_.xs.size();
        std::size_t y = node / g_.xs.size();
        std::size_t x2 = e % 2 == 0 ? x + 1 : x;
        std::size_t y2 = e % 2 == 0 ? y : y + 1;
        double v1 = g_.at(x, y);
        double v2 = g_.at(x2, y2);
        // With level 1000 between nodes of 980 and 1030, t is 20 / 50 = 0.4. The two nodes of a
        // crossed edge lie on different sides of the level, so equal values do not occur there;
        // the test keeps the division defined.
        double t = v2 == v1 ? 0.5 : (level_ - v1) / (v2 - v1);
        return {g_.xs[x] + t * (g_.xs[x2] - g_.xs[x]), g_.ys[y] + t * (g_.ys[y2] - g_.ys[y])};
    }

    // Follows segments from edge to edge until no unused one continues. Back at the start of a
    // loop both segments are used, so the line ends with its first point again. As point_on
    // depends on the edge alone, the two are exactly equal, which draw_contours tests for.
    polyline walk(std::size_t s, edge from, std::vector<bool>& used)
    {
        polyline line{point_on(from)};
        edge at = from;
        for (;;) {
            // Marked before the search below, which would otherwise find this same segment at its
            // far end and turn back.
            used[s] = true;
            const auto& [a, b] = segments_[s];
            // Leaves by the end other than the one it came in by, as a segment's two edges are
            // stored in no particular direction.
            at = a == at ? b : a;
            line.push_back(point_on(at));
            std::size_t next = segments_.size();
            for (std::size_t t : ends_[at])
                if (!used[t])
                    next = t;
            if (next == segments_.size())
                return line;
            s = next;
        }
    }

    const sweep_grid& g_;
    double level_;
    std::vector<std::pair<edge, edge>> segments_;
    std::map<edge, std::vector<std::size_t>> ends_;
};

// Contour levels at the multiples of 1, 2 or 5 times a power of ten within the range,
// at most eight of them.
std::vector<double> contour_levels(double low, double high)
{
    std::vector<double> levels;
    // A flat sweep has no level to draw, and the logarithm below needs a positive range.
    if (!(high > low))
        return levels;
    // Starts well below the final step and widens it until few enough levels remain. From 830 to
    // 1070 the power is 10: steps of 10 give 23 levels and steps of 20 give 12, while 50 gives the
    // five from 850 to 1050.
    double power = std::pow(10.0, std::floor(std::log10(high - low)) - 1);
    for (double step = power;; step *= 10)
        for (double factor : {1.0, 2.0, 5.0}) {
            double s = step * factor;
            // Levels lie strictly inside the range: with a low of 850 and a step of 50 the first
            // is 900. At the low itself every node would count as above and no line would appear.
            double first = std::floor(low / s) + 1;
            double last = std::ceil(high / s) - 1;
            if (last - first + 1 <= 8) {
                for (double k = first; k <= last; ++k)
                    levels.push_back(k * s);
                return levels;
            }
        }
}

// Angle ticks every 5, 10, 15, 30, 45 or 90 degrees, at most eight steps.
tick_range angle_ticks(double low, double high)
{
    for (double step : {5.0, 10.0, 15.0, 30.0, 45.0, 90.0})
        if ((high - low) / step <= 8)
            return {std::ceil(low / step) * step, std::floor(high / step) * step, step};
    return {low, high, high - low};
}

std::string sum_text(double kwh) { return shown(std::round(kwh)) + "\u00a0kWh/m\u00b2"; }

class orientation_drawing {
public:
    // At least one cell is required, as the scales read the first and last value of each axis. g_
    // and page_ are declared before the members that need them, and initialisation follows that
    // order.
    orientation_drawing(svg_document& svg, const orientation_facts& f, chart_size size)
        : svg_(svg), f_(f), g_(grid_of(f.cells)),
          page_(svg, {size, 70, size.width - 230.0, 86, size.height - 78.0}),
          plot_{page_.layout().top, page_.layout().bottom}
    {
        low_ = std::numeric_limits<double>::infinity();
        high_ = -low_;
        for (const orientation_cell& c : f_.cells) {
            low_ = std::min(low_, c.kwh);
            high_ = std::max(high_, c.kwh);
            // The first cell is taken whatever its sum, so the default best_ never competes. Of
            // equal sums the earliest cell stays.
            if (c.kwh > best_.kwh || &c == &f_.cells.front())
                best_ = c;
        }
        scale_ = colour_scale_for(low_, high_);
        // The axes span the outer edges of the cells, not their centres, so that the border cells
        // are drawn whole.
        x_ = {edge_low(g_.xs), edge_high(g_.xs), page_.layout().left, page_.layout().right};
        y_ = {edge_low(g_.ys), edge_high(g_.ys), plot_.bottom, plot_.top};
    }

    void draw()
    {
        page_.open("orientation", title(), description());
        // Defines the clip named "sweep", to which the cells and contours refer by url(#sweep);
        // the names must match.
        page_.clips({{"sweep", plot_}});
        // The cells over the grid lines, which only their ticks outside show.
        draw_axes();
        draw_cells();
        // Also fills levels_, so it must run before draw_legend, which lists them.
        draw_contours();
        draw_best();
        page_.frame(plot_, {"sweep", x_.data_low, x_.data_high, azimuth_unit(), y_.data_low,
                            y_.data_high, "degrees of tilt", std::nullopt});
        double room = page_.layout().caption_width();
        page_.title(30, fitted({title(), "Annual irradiation by orientation"}, room,
                               style::title_font.size));
        page_.subtitle(50, fitted({"The year's sum on each fixed surface of the sweep, with "
                                   "contour lines and the best orientation",
                                   "The year's sum on each surface of the sweep"},
                                  room, style::subtitle_font.size));
        page_.x_title(plot_.bottom + 44, {azimuth_title()});
        page_.y_title(24, plot_.middle(), "tilt (degrees)");
        draw_legend();
        page_.close();
    }

private:
    // A cell reaches half-way to its neighbours, and as far beyond the sweep's ends.
    static double half_step(const std::vector<double>& axis)
    {
        // Tilts from 0 in tens start at -5. A single value has no neighbour to measure from and
        // gets a cell one degree wide.
        return axis.size() > 1 ? (axis[1] - axis[0]) / 2 : 0.5;
    }
    static double edge_low(const std::vector<double>& axis)
    {
        return axis.front() - half_step(axis);
    }
    static double edge_high(const std::vector<double>& axis)
    {
        // Uses the last spacing, which can differ from the first in an uneven sweep.
        double half = axis.size() > 1 ? (axis.back() - axis[axis.size() - 2]) / 2 : 0.5;
        return axis.back() + half;
    }
    static double cell_low(const std::vector<double>& axis, std::size_t i)
    {
        // On an axis of 0, 10 and 30 the cell of 10 reaches from 5 to 20. The high edge of one
        // cell is computed as the low edge of the next, so both round to the same pixel.
        return i == 0 ? edge_low(axis) : (axis[i - 1] + axis[i]) / 2;
    }
    static double cell_high(const std::vector<double>& axis, std::size_t i)
    {
        return i + 1 == axis.size() ? edge_high(axis) : (axis[i] + axis[i + 1]) / 2;
    }

    std::string azimuth_unit() const
    {
        return f_.azimuth_north ? "degrees of compass bearing"
                                : "degrees from due south, east negative";
    }
    std::string azimuth_title() const
    {
        return f_.azimuth_north ? "azimuth (compass bearing, degrees: 90 east, 180 south)"
                                : "azimuth (degrees from due south, east negative)";
    }

    // Shared by the description, the label on the map and the legend, so that the three give the
    // same figures.
    std::string best_text() const
    {
        return "best: tilt " + shown(best_.tilt) + "\u00b0, azimuth " + shown(best_.azimuth) +
               "\u00b0, " + sum_text(best_.kwh) + " a year";
    }

    std::string title() const
    {
        return "Annual irradiation by orientation at " + f_.place + ", " + f_.period;
    }

    std::string description() const
    {
        return "Annual irradiation drawn by solar-table over the tilt and azimuth of a sweep of "
               "fixed surfaces at " +
               f_.place + ", " + f_.period + "; the " + best_text() + ".";
    }

    void draw_cells()
    {
        svg_.open_group("class=\"cells\" clip-path=\"url(#sweep)\" shape-rendering=\"crispEdges\"");
        for (std::size_t y = 0; y < g_.ys.size(); ++y)
            for (std::size_t x = 0; x < g_.xs.size(); ++x) {
                double v = g_.at(x, y);
                if (std::isnan(v))
                    continue;
                // Edges on whole pixels, so that neighbours meet without a seam.
                double left = std::round(x_.at(cell_low(g_.xs, x)));
                double right = std::round(x_.at(cell_high(g_.xs, x)));
                // A higher tilt lies further up the page, where y is smaller, so the cell's high
                // edge gives the top.
                double top = std::round(y_.at(cell_high(g_.ys, y)));
                double bottom = std::round(y_.at(cell_low(g_.ys, y)));
                svg_.rect(left, top, right - left, bottom - top,
                          "class=\"cell\" " + attribute("data-tilt", number_text(g_.ys[y])) + " " +
                              attribute("data-azimuth", number_text(g_.xs[x])) + " " +
                              attribute("data-kwh", number_text(v)) + " fill=\"" +
                              scale_.colour_of(v) + "\"");
            }
        svg_.close_group();
    }

    void draw_axes()
    {
        for (const tick& t : value_ticks(angle_ticks(x_.data_low, x_.data_high), "\u00b0").ticks) {
            page_.x_tick(x_.at(t.value), plot_, false, style::tick_attributes());
            page_.tick_label(x_.at(t.value), plot_.bottom + 18, t.label, "x");
        }
        page_.y_axis(value_ticks(angle_ticks(y_.data_low, y_.data_high), "\u00b0"), y_, "tilt");
    }

    void draw_contours()
    {
        // Kept as a member because the legend names the same levels.
        levels_ = contour_levels(low_, high_);
        for (double level : levels_) {
            svg_.begin_path("class=\"contour\" " + attribute("data-level", number_text(level)) +
                            " fill=\"none\" clip-path=\"url(#sweep)\" " +
                            style::stroke_attributes(style::contour));
            for (const polyline& line : contour_tracer(g_, level).lines()) {
                bool closed = line.size() > 2 && line.front() == line.back();
                svg_.move_to(x_.at(line.front().first), y_.at(line.front().second));
                // A closed line leaves out its last point, and close_subpath draws that stretch
                // instead: of five points, the fifth equal to the first, only the second to the
                // fourth are drawn to.
                for (std::size_t i = 1; i + (closed ? 1 : 0) < line.size(); ++i)
                    svg_.line_to(x_.at(line[i].first), y_.at(line[i].second));
                if (closed)
                    svg_.close_subpath();
            }
            svg_.end_path();
        }
    }

    // A diamond at the best orientation and its sum beside it, on the side with room.
    void draw_best()
    {
        double x = x_.at(best_.azimuth);
        double y = y_.at(best_.tilt);
        svg_.begin_path("class=\"best\" " + attribute("data-tilt", number_text(best_.tilt)) + " " +
                        attribute("data-azimuth", number_text(best_.azimuth)) + " " +
                        attribute("data-kwh", number_text(best_.kwh)) + " fill=\"" +
                        std::string(style::page) + "\" " +
                        style::stroke_attributes(style::marker_edge));
        svg_.move_to(x, y - 6);
        svg_.line_to(x + 6, y);
        svg_.line_to(x, y + 6);
        svg_.line_to(x - 6, y);
        svg_.close_subpath();
        svg_.end_path();
        std::string words = best_text();
        double width = text_width(words, style::legend_font.size);
        // The label goes to the right if it fits before the plot's edge, else it ends left of the
        // diamond. Its width is known only from text_width, as SVG text is not measured here.
        bool right = x + 10 + width <= page_.layout().right;
        style::font type = style::legend_font;
        type.anchor = right ? "start" : "end";
        // Normally above the diamond's middle; within 20 pixels of the plot's top it moves below,
        // to stay inside.
        double text_y = y > plot_.top + 20 ? y - 9 : y + 18;
        // With this paint order the halo is painted first and the letters over it, which keeps
        // them readable on any cell colour.
        svg_.text(right ? x + 9 : x - 9, text_y, words,
                  "class=\"best-label\" " + style::font_attributes(type) + " " +
                      style::stroke_attributes(style::halo) + " paint-order=\"stroke\"");
    }

    // Meant for a list with at least one level; without any it would be the bare unit, so the
    // legend asks first.
    std::string levels_text() const
    {
        std::string words;
        for (double level : levels_) {
            if (!words.empty())
                words += ", ";
            words += shown(level);
        }
        words += "\u00a0kWh/m\u00b2";
        return words;
    }

    void draw_legend()
    {
        chart_legend key = page_.legend(plot_);
        draw_scale_key(svg_, key, scale_, "irradiation in a year (kWh/m\u00b2)", "");
        if (!levels_.empty())
            key.line_entry("contour", "contour lines at " + levels_text(), style::contour);
        key.note("best", "\u25c7 " + best_text());
        key.close();
    }

    // The tracer and the drawing only borrow: the document and the facts must outlive this object,
    // as they do within the single call of draw_orientation.
    svg_document& svg_;
    const orientation_facts& f_;
    sweep_grid g_;
    chart_page page_;
    band plot_;
    double low_ = 0;
    double high_ = 0;
    orientation_cell best_;
    colour_scale scale_;
    std::vector<double> levels_;
    scale x_;
    scale y_;
};

} // namespace

void draw_orientation(svg_document& svg, const orientation_facts& facts, chart_size size)
{
    orientation_drawing(svg, facts, size).draw();
}

} // namespace table::chart
