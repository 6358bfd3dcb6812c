/*
 * Averages the records of a year into cells of days by parts of a day, then draws them as coloured
 * rectangles with the sunrise and sunset lines on top. The grid is filled first, with add for the
 * records and sun_times for the days; draw_carpet then only reads it. carpet_drawing takes its day
 * count and colour scale from the filled grid when it is constructed, so later records would not
 * be reflected in them. Drawing the cells also notes whether shaded or missing ones occurred,
 * which the legend, drawn afterwards, relies on.
 */
#include "table/chart/carpet_drawing.hpp"

#include "table/chart/axes.hpp"
#include "table/chart/heat.hpp"
#include "table/chart/page.hpp"
#include "table/chart/style.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace table::chart {

namespace {

// At most this many rows of cells a day are drawn.
constexpr int most_rows = 144;

} // namespace

// Both divisions round up, so no more than 144 rows result and the last slots still get a row.
// With 1440 slots, group_ is 1583 / 144 = 10, giving 144 rows of a sixth of an hour; with 24 it is
// 1, giving 24 rows of an hour. `slots` must be at least 1, and each initialiser uses the members
// declared before it.
carpet_grid::carpet_grid(int slots)
    : slots_(slots), group_((slots + most_rows - 1) / most_rows),
      rows_((slots + group_ - 1) / group_), hours_(24.0 / slots * group_),
      cells_(static_cast<std::size_t>(calendar_days * rows_))
{
    // NaN stands for a day without a sunrise or sunset, so days never given to sun_times leave a
    // gap in the lines instead of a point at hour 0.
    sunrise_.fill(std::numeric_limits<double>::quiet_NaN());
    sunset_.fill(std::numeric_limits<double>::quiet_NaN());
}

void carpet_grid::add(int day, int slot, double value, bool shaded)
{
    cell& c = cells_[index(day, slot / group_)];
    c.sum += value;
    c.count += 1;
    c.shaded += shaded ? 1 : 0;
    // Counted from 0, day 59 is 29 February: 31 days of January and 28 of February come before it.
    leap_day_ = leap_day_ || day == 59;
    // The starting 1 and 0 mean that no value has come yet, so the first one replaces low_ instead
    // of being compared with the 1.
    low_ = low_ > high_ ? value : std::min(low_, value);
    high_ = std::max(high_, value);
}

void carpet_grid::sun_times(int day, double sunrise, double sunset)
{
    sunrise_[static_cast<std::size_t>(day)] = sunrise;
    sunset_[static_cast<std::size_t>(day)] = sunset;
}

namespace {

// What a cell shows: no record, the sun behind the horizon, or a step of the scale.
constexpr int no_cell = -1;
constexpr int shaded_cell = -2;

class carpet_drawing {
public:
    // The colour scale is asked to span at least 0 to 1, which also gives an empty grid (low 1,
    // high 0) a usable range. page_ has to be declared before plot_, which reads its layout.
    carpet_drawing(svg_document& svg, const carpet_facts& f, chart_size size)
        : svg_(svg), f_(f), g_(f.grid),
          page_(svg, {size, 70, size.width - 230.0, 86, size.height - 78.0}),
          plot_{page_.layout().top, page_.layout().bottom},
          days_(g_.leap_day() ? calendar_days : calendar_days - 1),
          scale_(colour_scale_for(std::min(0.0, g_.low()), std::max(g_.high(), 1.0)))
    {
        // Day n fills the stretch from n to n + 1, so the axis ends one past the last day: 366 for
        // a year of 365 days.
        x_ = {1, days_ + 1.0, page_.layout().left, page_.layout().right};
        // The bottom is given as the low end because y grows downwards in SVG, while the hours are
        // to grow upwards.
        y_ = {0, 24, plot_.bottom, plot_.top};
    }

    void draw()
    {
        page_.open("carpet", title(), description());
        page_.clips({{"carpet", plot_}});
        // The cells over the grid lines, which only their ticks outside show.
        draw_day_axis();
        page_.y_axis(hour_ticks(0, 24), y_, "hour");
        draw_cells();
        draw_sun_times();
        page_.frame(plot_, {"carpet", 1, days_ + 1.0, "day of the year", 0, 24, "hours of the day",
                            std::nullopt});
        double room = page_.layout().caption_width();
        page_.title(30,
                    fitted({title(), f_.column + ", " + f_.period}, room, style::title_font.size));
        page_.subtitle(50, fitted({"Each record's " + f_.column +
                                       " by its day and hour; sunrise and sunset dashed",
                                   f_.column + " by day and hour"},
                                  room, style::subtitle_font.size));
        page_.x_title(plot_.bottom + 44, {"day of the year"});
        page_.y_title(24, plot_.middle(), "hour of the day");
        draw_legend();
        page_.close();
    }

private:
    std::string title() const { return f_.column + " at " + f_.place + ", " + f_.period; }

    std::string description() const
    {
        return "Carpet of " + f_.column + " drawn by solar-table at " + f_.place + ", " +
               f_.period +
               ": the day of the year across, the hour of the day up, each cell "
               "coloured by its value in " +
               f_.unit + ".";
    }

    // The day of the leap calendar a drawn column shows, from 0.
    int day_of(int column) const { return !g_.leap_day() && column >= 59 ? column + 1 : column; }

    // What the cell of `row` on `day` shows: the mean of its records, grey when most of
    // them have the sun behind the horizon.
    int cell_of(int day, int row) const
    {
        // Tested first, as the mean of a cell without records would divide 0 by 0.
        if (!g_.has(day, row))
            return no_cell;
        if (g_.shaded(day, row))
            return shaded_cell;
        return scale_.step_of(g_.mean(day, row));
    }

    std::string fill_of(int cell) const
    {
        if (cell == no_cell)
            return std::string(style::no_data);
        if (cell == shaded_cell)
            return std::string(style::faint);
        return scale_.colour(cell);
    }

    // Each row of cells from left to right, the days that look alike in one rectangle.
    void draw_cells()
    {
        svg_.open_group(
            "class=\"cells\" clip-path=\"url(#carpet)\" shape-rendering=\"crispEdges\"");
        double hours = g_.row_hours();
        for (int row = 0; row < g_.rows(); ++row) {
            int start = 0;
            int shown = cell_of(day_of(0), row);
            // Runs one column past the last day to close the row's final run. There the cell is
            // only a placeholder, and the second test at the `continue` makes sure the run is
            // drawn even when it is itself a stretch of no_cell.
            for (int column = 1; column <= days_; ++column) {
                int cell = column < days_ ? cell_of(day_of(column), row) : no_cell;
                if (cell == shown && column < days_)
                    continue;
                shaded_seen_ = shaded_seen_ || shown == shaded_cell;
                gaps_seen_ = gaps_seen_ || shown == no_cell;
                // The last row can reach past midnight when the group does not divide the slots:
                // 289 slots make 97 rows of 3, about 24.17 hours, hence the limit of 24.
                draw_run(start, column, row * hours, std::min(24.0, (row + 1) * hours), shown);
                start = column;
                shown = cell;
            }
        }
        svg_.close_group();
    }

    // The cells of the columns from `from` up to `to`.
    void draw_run(int from, int to, double low, double high, int cell)
    {
        // Edges on whole pixels, so that neighbours meet without a seam.
        double left = std::round(x_.at(from + 1));
        double right = std::round(x_.at(to + 1));
        double top = std::round(y_.at(high));
        double bottom = std::round(y_.at(low));
        // The days are written as drawn columns counted from 1, both ends included: `from` 0 and
        // `to` 3 cover columns 0 to 2 and give "1 3".
        std::string attributes =
            "class=\"cell\" data-days=\"" + std::to_string(from + 1) + " " + std::to_string(to) +
            "\" " + attribute("data-hours", number_text(low) + " " + number_text(high)) +
            " fill=\"" + fill_of(cell) + "\"";
        if (cell == shaded_cell)
            attributes += " data-shaded=\"1\"";
        if (cell == no_cell)
            attributes += " data-missing=\"1\"";
        svg_.rect(left, top, right - left, bottom - top, attributes);
    }

    void draw_day_axis()
    {
        axis_ticks axis = day_of_year_ticks(1, days_ + 1.0, g_.leap_day());
        for (const tick& t : axis.ticks)
            page_.x_tick(x_.at(t.value), plot_, t.minor, style::tick_attributes());
        for (const tick& t : axis.bands)
            page_.tick_label(x_.at(t.value), plot_.bottom + 18, t.label, "x");
    }

    // Sunrise and sunset at the middle of each day's column, broken where there is none.
    void draw_sun_times()
    {
        for (bool rise : {true, false}) {
            svg_.begin_path(std::string("class=\"curve ") + (rise ? "sunrise" : "sunset") +
                            "\" fill=\"none\" clip-path=\"url(#carpet)\" " +
                            style::stroke_attributes(style::sun_times_line));
            bool drawing = false;
            for (int column = 0; column < days_; ++column) {
                int day = day_of(column);
                double hour = rise ? g_.sunrise(day) : g_.sunset(day);
                if (std::isnan(hour)) {
                    // The next day that has a time then starts a new piece with move_to, so no
                    // line crosses the gap.
                    drawing = false;
                    continue;
                }
                // Column 0 spans 1 to 2 on the axis, so its middle is 1.5.
                double x = x_.at(column + 1.5);
                if (drawing)
                    svg_.line_to(x, y_.at(hour));
                else
                    svg_.move_to(x, y_.at(hour));
                drawing = true;
            }
            svg_.end_path();
        }
    }

    void draw_legend()
    {
        chart_legend key = page_.legend(plot_);
        draw_scale_key(svg_, key, scale_, f_.column + " (" + f_.unit + ")", "");
        key.line_entry("sun-times", "sunrise and sunset", style::sun_times_line);
        // Set by draw_cells, which must therefore have run before the legend; a grey that does not
        // occur gets no entry.
        if (shaded_seen_)
            key.fill_entry("shaded", "the sun behind the horizon", style::faint);
        if (gaps_seen_)
            key.fill_entry("no-data", "no record, or its value missing", style::no_data);
        key.close();
    }

    svg_document& svg_;
    const carpet_facts& f_;
    const carpet_grid& g_;
    chart_page page_;
    band plot_;
    int days_;
    colour_scale scale_;
    bool shaded_seen_ = false;
    bool gaps_seen_ = false;
    scale x_;
    scale y_;
};

} // namespace

void draw_carpet(svg_document& svg, const carpet_facts& facts, chart_size size)
{
    carpet_drawing(svg, facts, size).draw();
}

} // namespace table::chart
