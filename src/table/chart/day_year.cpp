/*
 * Gathers calculated rows into the curves of a day or year chart and draws them once the last row
 * is in. The factory settles what the x axis measures and its range, refuses inputs that cannot
 * give the chart asked for, and returns a row writer. Each row is compared with the one before it
 * of its tracking code, to find where a line changes between colour and grey; the first code's
 * rows also supply the zenith line and the night spans. The output is untouched until end(), which
 * hands the gathered state to draw_day_year().
 */
#include "table/chart/day_year.hpp"

#include "table/chart/day_year_drawing.hpp"
#include "table/values/errors.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace table::chart {

namespace {

// The zenith angle where take_zenith() puts sunrise and sunset. It has to agree with the 90 that
// row() tests `up` against, or the interpolated edge could fall outside its two rows.
constexpr double night_zenith = 90;

chart_frame frame_of(const chart_request& wanted, const chart_course& course,
                     const source_table& sources)
{
    chart_frame frame;
    bool clock = wanted.ranges.frame.clock;
    // A CSV input's course was found as its rows were read.
    chart_course along = wanted.at      ? moments_of(sources)
                         : wanted.input ? course
                                        : course_of(wanted.ranges);
    if (wanted.at)
        frame.x = across::moment;
    else if (along.over_time)
        frame.x = clock ? across::clock_time : across::solar_time;
    else
        frame.x = !wanted.input && wanted.ranges.days.dated ? across::date : across::day_of_year;
    frame.low = along.x_low;
    frame.high = along.x_high;
    // Only an axis that reaches day 366 gets the months of a leap year; one from 1 to 200 gets
    // those of a 365-day year.
    frame.leap = frame.x == across::day_of_year && frame.high >= 366;
    const auto& zone = wanted.ranges.frame.spa.zone;
    // rfind() from position 0 tests the prefix. A zone name that starts with UTC leaves frame.zone
    // empty, and x_title() then gives the offset instead.
    if (zone && zone->name.rfind("UTC", 0) != 0)
        frame.zone = zone->name;
    // A single day would make a range of no width, and a column width of 0 for nights_, so day 172
    // alone becomes 172 to 173.
    if (!(frame.high > frame.low))
        frame.high = frame.low + 1;
    return frame;
}

// The chart a CSV input can give: --chart=day needs its time to vary, year its day.
void check_kind(const chart_request& wanted, const chart_frame& frame)
{
    if (!wanted.input)
        return;
    // The branches differ in type, so this is a temporary string, kept alive by the const
    // reference until the function returns.
    const std::string& name = *wanted.input == "-" ? "standard input" : *wanted.input;
    if (wanted.chart.kind == chart_kind::day && !over_time(frame.x))
        refuse("--chart=day: the time does not vary in " + name + "; its day does");
    if (wanted.chart.kind == chart_kind::year && over_time(frame.x))
        refuse("--chart=year: the day does not vary in " + name + "; its time does");
}

double x_of(const chart_frame& frame, const table_row& row)
{
    switch (frame.x) {
    case across::solar_time:
        return row.input.solar_time;
    case across::clock_time:
        return row.clock_time;
    case across::day_of_year:
        return row.input.day_number;
    case across::date:
        return static_cast<double>(serial_of(row.date));
    case across::moment:
        // Whole days plus the fraction of the day: 18:00 on the day with serial 20000 gives
        // 20000.75.
        return static_cast<double>(serial_of(row.date)) + row.clock_time / 24;
    }
    return 0;
}

// The longitude the title names: the command line's, or with -i the rows' own (a row
// without a longitude column takes the command line's as it is read).
std::pair<double, double> longitudes_of(const chart_request& wanted, const source_table& sources)
{
    double given = wanted.longitude.value_or(0);
    if (!wanted.input)
        return {given, given};
    std::optional<std::pair<double, double>> range;
    for (const row_source& row : sources.rows) {
        // Rows without clock time are passed over; where no row has it, the command line's
        // longitude stands for both ends, or 0 if none was given.
        if (!row.clock)
            continue;
        if (!range)
            range.emplace(row.longitude, row.longitude);
        range->first = std::min(range->first, row.longitude);
        range->second = std::max(range->second, row.longitude);
    }
    return range.value_or(std::pair{given, given});
}

class graph_writer final : public row_writer {
public:
    // Members are initialised in the order of their declaration: columns_ needs size_, and zenith_
    // needs columns_ and, through keeps_faint(), options_. Keep them declared in that order.
    graph_writer(output& out, const chart_request& wanted, const chart_frame& frame,
                 std::pair<double, double> longitudes)
        : out_(out), options_(wanted.chart), frame_(frame),
          size_(wanted.chart.size.value_or(day_chart_size)), columns_(columns_of(size_)),
          zenith_(columns_, frame.low, frame.high, keeps_faint()),
          nights_((frame.high - frame.low) / columns_), longitudes_(longitudes)
    {
        lines_.reserve(3);
    }

    bool wants_position() const override { return false; }
    void begin() override {}

    void row(const table_row& row) override
    {
        if (!first_) {
            first_ = row.input;
            first_row_ = row;
        }
        if (row.input.code == solar::tracking::fix && !fixed_)
            fixed_ = row.input;
        const solar::results& r = row.results;
        drawn_row now;
        now.x = x_of(frame_, row);
        now.incidence = solar::display_degrees(r.incidence_angle, r.deg_to_rad);
        now.zenith = solar::display_degrees(r.zenith_angle, r.deg_to_rad);
        now.rb = r.rb_ratio;
        // A zenith angle of exactly 90 counts as night. With zenith 60 and incidence 95 the sun is
        // up but behind the surface: `up` without `on`, which goes to the grey line.
        now.up = now.zenith < 90.0f;
        now.on = now.up && now.incidence < 90.0f;
        series& line = series_of(row.input.code);
        take(line, now);
        // The sun's zenith angle does not depend on the surface, so one code's rows are enough;
        // those of the others would repeat it.
        if (line.code == lines_.front().code)
            take_zenith(now);
        // Only rows in colour count here, so that Rb at night or from behind the surface does not
        // stretch the axis.
        if (now.on) {
            largest_angle_ = std::max(largest_angle_, double(now.incidence));
            rb_.add(now.rb);
        }
        if (now.up)
            largest_angle_ = std::max(largest_angle_, double(now.zenith));
        line.behind = line.behind || (now.up && !now.on);
        line.last = now;
    }

    void end() override
    {
        if (lines_.empty())
            return;
        // A night still open at the last row ends there, as there is no sunrise to close it.
        if (zenith_last_ && !zenith_last_->up)
            nights_.end(zenith_last_->x);
        svg_document svg(out_);
        day_year_facts facts{frame_,         options_, lines_, zenith_,    nights_,    rb_,
                             largest_angle_, *first_,  fixed_, first_row_, longitudes_};
        draw_day_year(svg, facts, size_);
    }

private:
    bool keeps_faint() const { return options_.night == night_style::faint; }

    series& series_of(solar::tracking code)
    {
        for (series& line : lines_)
            if (line.code == code)
                return line;
        return lines_.push_back({code,
                                 chart_curve(columns_, frame_.low, frame_.high, keeps_faint()),
                                 chart_curve(columns_, frame_.low, frame_.high, keeps_faint()),
                                 std::nullopt, false}),
               lines_.back();
    }

    // Where the ink changes from one row to the next, the colour end joins the faint line:
    // the angles are continuous there; Rb only while the sun stays up (it has its pole at
    // the horizon).
    static void take(series& line, const drawn_row& now)
    {
        ink how = now.on ? ink::colour : ink::faint;
        const std::optional<drawn_row>& last = line.last;
        bool changes = last && last->on != now.on;
        bool rb_joins = changes && last->up && now.up;
        // Leaving colour, the previous point must join before the new one is added, to keep the
        // points in order. With incidence 85 and then 95, the grey line starts at 85; on the way
        // back it ends at the first coloured point.
        if (changes && last->on) {
            line.incidence.join(last->x, last->incidence);
            if (rb_joins)
                line.rb.join(last->x, last->rb);
        }
        line.incidence.add(now.x, now.incidence, how);
        line.rb.add(now.x, now.rb, how);
        if (changes && now.on) {
            line.incidence.join(now.x, now.incidence);
            if (rb_joins)
                line.rb.join(now.x, now.rb);
        }
    }

    void take_zenith(const drawn_row& now)
    {
        bool changes = zenith_last_ && zenith_last_->up != now.up;
        if (changes && zenith_last_->up)
            zenith_.join(zenith_last_->x, zenith_last_->zenith);
        zenith_.add(now.x, now.zenith, now.up ? ink::colour : ink::faint);
        if (changes && now.up)
            zenith_.join(now.x, now.zenith);
        if (!zenith_last_ && !now.up)
            nights_.begin(now.x);
        if (changes) {
            const drawn_row& a = *zenith_last_;
            // Linear interpolation to 90: zenith 88 at x = 18 and 92 at x = 19 give 18.5. The
            // divisor cannot be 0, since one of the two angles is below 90 and the other is not.
            double edge = a.x + (night_zenith - a.zenith) / (now.zenith - a.zenith) * (now.x - a.x);
            if (now.up)
                nights_.end(edge);
            else
                nights_.begin(edge);
        }
        zenith_last_ = now;
    }

    output& out_;
    chart_options options_;
    chart_frame frame_;
    chart_size size_;
    int columns_;
    std::vector<series> lines_;
    chart_curve zenith_;
    std::optional<drawn_row> zenith_last_;
    night_spans nights_;
    rb_values rb_;
    double largest_angle_ = -1;
    std::optional<solar::input_set> first_;
    table_row first_row_;
    std::optional<solar::input_set> fixed_;
    std::pair<double, double> longitudes_;
};

} // namespace

std::unique_ptr<row_writer> make_day_year_writer(output& out, const chart_request& wanted,
                                                 const chart_course& course,
                                                 const source_table& sources)
{
    // Without a row there is nothing to draw, and an empty output would pass for a chart.
    if (wanted.at && source_count(sources) == 0)
        refuse((*wanted.at == "-" ? std::string("standard input") : *wanted.at) +
               ": no timestamp, so no chart to draw");
    // The order matters: with --at the range comes from the rows counted above, and check_kind()
    // needs the x axis chosen here.
    chart_frame frame = frame_of(wanted, course, sources);
    check_kind(wanted, frame);
    return std::make_unique<graph_writer>(out, wanted, frame, longitudes_of(wanted, sources));
}

} // namespace table::chart
