#include "table/chart/sun_path.hpp"

#include "runtime/fp.hpp"
#include "table/chart/sun_path_drawing.hpp"
#include "table/chart/sun_path_rows.hpp"

#include <cmath>
#include <vector>

namespace table::chart {

namespace {

class sun_path_writer final : public row_writer {
public:
    sun_path_writer(output& out, const chart_request& wanted, irradiance::horizon_profile horizon)
        : out_(out), wanted_(wanted), days_(path_days(wanted)), clock_(wanted.ranges.frame.clock),
          southern_(wanted.ranges.latitude < 0), hours_(24), horizon_(std::move(horizon))
    {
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
            hours_[static_cast<std::size_t>(row.clock_time) % 24].push_back({hour_order_, at});
            hour_order_ += 1;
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
            hours_[static_cast<std::size_t>(time)].push_back({curve.declination, at});
    }

    void end() override
    {
        svg_document svg(out_);
        sun_path_facts facts{wanted_, curves_,   hours_,
                             clock_,  southern_, clock_ && wanted_.chart.default_days,
                             horizon_};
        draw_sun_path(svg, facts);
    }

private:
    output& out_;
    const chart_request& wanted_;
    std::vector<path_day> days_;
    bool clock_;
    bool southern_;
    std::vector<day_curve> curves_;
    std::vector<std::vector<hour_point>> hours_;
    std::uint64_t rows_ = 0;
    double hour_order_ = 0;
    irradiance::horizon_profile horizon_;
};

} // namespace

std::unique_ptr<row_writer> make_sun_path_writer(output& out, const chart_request& wanted,
                                                 irradiance::horizon_profile horizon)
{
    return std::make_unique<sun_path_writer>(out, wanted, std::move(horizon));
}

} // namespace table::chart
