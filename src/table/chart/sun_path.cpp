#include "table/chart/sun_path.hpp"

#include "runtime/fp.hpp"
#include "table/chart/sun_path_drawing.hpp"
#include "table/chart/sun_path_rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace table::chart {

namespace {

class sun_path_writer final : public row_writer {
public:
    sun_path_writer(output& out, const chart_request& wanted, irradiance::horizon_profile horizon)
        : out_(out), wanted_(wanted), days_(path_days(wanted)), clock_(wanted.ranges.frame.clock),
          southern_(wanted.ranges.latitude < 0), horizon_(std::move(horizon))
    {
        if (clock_)
            return;
        for (std::size_t hour = 0; hour < 24; ++hour)
            hours_.push_back({hour, 0, false, false, {}});
    }

    void begin() override {}

    void row(const table_row& row) override
    {
        sky_point at;
        at.altitude = runtime::store_real4(row.sun.altitude);
        at.known = row.sun.azimuth_known;
        if (at.known)
            at.across = across_of(runtime::store_real4(row.sun.azimuth), southern_);
        if (row.clock) {
            put_clock_hour(row, at);
            return;
        }
        if (rows_ % path_rows == 0) {
            curves_.push_back(
                {days_[curves_.size()],
                 solar::display_degrees(row.results.declination, row.results.deg_to_rad),
                 {}});
            curves_.back().points.reserve(path_rows);
        }
        ++rows_;
        day_curve& curve = curves_.back();
        curve.points.push_back(at);
        float time = row.input.solar_time;
        if (!clock_ && time == std::floor(time) && time < 24)
            hours_[static_cast<std::size_t>(time)].points.push_back({curve.declination, at});
    }

    void end() override
    {
        if (clock_)
            finish_clock_hours();
        svg_document svg(out_);
        sun_path_facts facts{wanted_, curves_, hours_, clock_, southern_, horizon_};
        draw_sun_path(svg, facts);
    }

private:
    // The days of one stretch of an hour line, counted in the days of the clock's rows.
    struct stretch {
        std::size_t hour = 0;
        std::int32_t offset = 0;
        std::size_t first_day = 0;
        std::size_t last_day = 0;
    };

    // The sun at a whole hour of the clock: a line per hour and offset, a new stretch of
    // it where a day without the hour in that offset comes between.
    void put_clock_hour(const table_row& row, const sky_point& at)
    {
        // A date's serial, or the day of the year: dates a year apart share the latter.
        double day = row.dated ? static_cast<double>(serial_of(row.date)) : row.input.day_number;
        if (hour_day_ == 0 || last_day_ != day) {
            last_day_ = day;
            ++hour_day_;
        }
        auto hour = static_cast<std::size_t>(row.clock_time) % 24;
        auto offset = static_cast<std::int32_t>(std::lround(row.utc_offset * 3600.0));
        // The stretch of this hour and offset that the day before ended, if any.
        auto going = std::find_if(stretches_.rbegin(), stretches_.rend(), [&](const stretch& s) {
            return s.hour == hour && s.offset == offset;
        });
        if (going == stretches_.rend() || going->last_day + 1 < hour_day_) {
            hours_.push_back({hour, offset, false, false, {}});
            stretches_.push_back({hour, offset, hour_day_, hour_day_});
            going = stretches_.rbegin();
        }
        going->last_day = hour_day_;
        std::size_t line = static_cast<std::size_t>(stretches_.rend() - going) - 1;
        hours_[line].points.push_back({hour_order_, at});
        hour_order_ += 1;
    }

    // The lines in the order of the hours, those of a clock ahead of the least offset
    // marked; round the year (the default days), a line kept all year closes, and one
    // that leaves the year's clocks for a while (daylight saving) joins the year's last
    // stretch to its first.
    void finish_clock_hours()
    {
        std::int32_t least = 0;
        for (std::size_t i = 0; i < stretches_.size(); ++i)
            least = i == 0 ? stretches_[i].offset : std::min(least, stretches_[i].offset);
        for (hour_line& line : hours_)
            line.daylight_saving = line.offset_seconds > least;
        if (wanted_.chart.default_days)
            close_round_the_year();
        std::stable_sort(hours_.begin(), hours_.end(),
                         [](const hour_line& a, const hour_line& b) { return a.hour < b.hour; });
    }

    void close_round_the_year()
    {
        std::vector<hour_line> kept;
        std::vector<bool> starts_year; // of each line kept
        for (std::size_t i = 0; i < hours_.size(); ++i) {
            const stretch& s = stretches_[i];
            hour_line& line = hours_[i];
            bool starts = s.first_day == 1;
            bool ends = s.last_day == hour_day_;
            line.closed = starts && ends;
            std::size_t first = kept.size();
            for (std::size_t k = 0; ends && !starts && k < kept.size(); ++k)
                if (starts_year[k] && kept[k].hour == s.hour && kept[k].offset_seconds == s.offset)
                    first = k;
            if (first == kept.size()) {
                kept.push_back(std::move(line));
                starts_year.push_back(starts);
                continue;
            }
            // The year's last stretch goes on into its first.
            for (hour_point& p : kept[first].points)
                p.order += hour_order_;
            line.points.insert(line.points.end(), kept[first].points.begin(),
                               kept[first].points.end());
            kept[first].points = std::move(line.points);
        }
        hours_ = std::move(kept);
    }

    output& out_;
    const chart_request& wanted_;
    std::vector<path_day> days_;
    bool clock_;
    bool southern_;
    std::vector<day_curve> curves_;
    std::vector<hour_line> hours_;
    std::uint64_t rows_ = 0;
    double hour_order_ = 0;
    // The clock's hour lines: the stretch of each, and the days of the clock's rows.
    std::vector<stretch> stretches_;
    std::size_t hour_day_ = 0;
    double last_day_ = 0; // of the clock's last row
    irradiance::horizon_profile horizon_;
};

} // namespace

std::unique_ptr<row_writer> make_sun_path_writer(output& out, const chart_request& wanted,
                                                 irradiance::horizon_profile horizon)
{
    return std::make_unique<sun_path_writer>(out, wanted, std::move(horizon));
}

} // namespace table::chart
