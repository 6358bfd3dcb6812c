#include "table/rows/horizon_sky.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace table {

namespace {

// At most half a degree of rotation between the grid's points, which moves the surface's normal
// half a degree, and the share is a smooth integral of the cosine of incidence over the sky: linear
// between the grid's points it is off by about step^2 / 8 times its second derivative, below 1e-4
// (the share's own quarter-degree steps of azimuth are coarser).
constexpr double largest_step = 0.5;

// A surface facing the sun turns in tilt and bearing at once. The share is as smooth in both as
// in a tracker's rotation, and a cubic through points 3 degrees apart follows it to about 3e-5 on
// level, uniform, ridged and jagged horizons (linear is off by 7.5e-5 at 2 degrees, and would need
// more than twice the points, each a full integral). Points at the tilts 0 to 93 hold every cell of
// 0 to 90 with the ones around it; a tilt below 0 is the tilt above it turned half a turn.
constexpr double facing_step = 3.0;
constexpr int bearing_steps = 120;
constexpr int half_turn_steps = bearing_steps / 2;
constexpr int last_inner_tilt_step = 29; // the cell from 87 to 90 degrees
constexpr int tilt_steps = last_inner_tilt_step + 3;

// Through p1 at t = 0 and p2 at t = 1, its slopes those of the chords p0 to p2 and p1 to p3.
double catmull_rom(double p0, double p1, double p2, double p3, double t)
{
    return p1 + 0.5 * t *
                    (p2 - p0 +
                     t * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + t * (3.0 * (p1 - p2) + p3 - p0)));
}

} // namespace

sky_view_shares::sky_view_shares(const irradiance::horizon_profile& horizon,
                                 const solar::single_axis_tracker& tracker, bool tracked)
    : horizon_(horizon)
{
    if (!tracked)
        return;
    double limit = tracker.axis.max_angle;
    std::size_t steps =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(2.0 * limit / largest_step)));
    first_theta_ = -limit;
    step_ = 2.0 * limit / static_cast<double>(steps);
    for (std::size_t i = 0; i <= steps; ++i) {
        double theta = std::min(first_theta_ + static_cast<double>(i) * step_, limit);
        solar::tracked_surface surface = solar::turned_to(tracker, theta);
        grid_.push_back(
            irradiance::sky_view_share(horizon_, surface.surface_tilt, surface.surface_azimuth));
    }
}

double sky_view_shares::facing_point(int tilt_step, int bearing_step)
{
    if (tilt_step < 0) {
        tilt_step = -tilt_step;
        bearing_step += half_turn_steps;
    }
    bearing_step = (bearing_step % bearing_steps + bearing_steps) % bearing_steps;
    if (facing_.empty())
        facing_.assign(static_cast<std::size_t>(tilt_steps * bearing_steps),
                       std::numeric_limits<double>::quiet_NaN());
    double& point = facing_[static_cast<std::size_t>(tilt_step * bearing_steps + bearing_step)];
    if (std::isnan(point))
        point = irradiance::sky_view_share(horizon_, tilt_step * facing_step,
                                           bearing_step * facing_step);
    return point;
}

double sky_view_shares::of_surface(double tilt, double bearing)
{
    if (!(tilt >= 0.0 && tilt <= 90.0)) // not a surface facing a sun that is up
        return irradiance::sky_view_share(horizon_, tilt, bearing);
    double turned = std::fmod(bearing, 360.0);
    if (turned < 0.0)
        turned += 360.0;
    double across = tilt / facing_step, around = turned / facing_step;
    int row = std::min(static_cast<int>(across), last_inner_tilt_step);
    int column = static_cast<int>(around);
    double part_across = across - row, part_around = around - column;
    // The sun moves little from row to row, so the cell's points are kept.
    if (row != kept_row_ || column != kept_column_) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                kept_points_[i][j] = facing_point(row - 1 + i, column - 1 + j);
        kept_row_ = row;
        kept_column_ = column;
    }
    double by_tilt[4];
    for (int i = 0; i < 4; ++i) {
        const double* p = kept_points_[i];
        by_tilt[i] = catmull_rom(p[0], p[1], p[2], p[3], part_around);
    }
    double share = catmull_rom(by_tilt[0], by_tilt[1], by_tilt[2], by_tilt[3], part_across);
    return std::clamp(share, 0.0, 1.0);
}

double sky_view_shares::of_rotation(double theta) const
{
    if (step_ == 0.0)
        return grid_.front(); // a tracker held flat
    double at =
        std::clamp((theta - first_theta_) / step_, 0.0, static_cast<double>(grid_.size() - 1));
    std::size_t below = std::min(static_cast<std::size_t>(at), grid_.size() - 2);
    double part = at - static_cast<double>(below);
    return grid_[below] + part * (grid_[below + 1] - grid_[below]);
}

irradiance::poa_components under_horizon(const irradiance::poa_components& poa, bool shaded,
                                         double share)
{
    irradiance::poa_components out = poa;
    if (shaded)
        out.poa_direct = 0.0;
    out.poa_isotropic = poa.poa_isotropic * share;
    out.poa_sky_diffuse = out.poa_isotropic + out.poa_circumsolar + out.poa_horizon;
    out.poa_global = out.poa_direct + out.poa_sky_diffuse + out.poa_ground_diffuse;
    return out;
}

} // namespace table
