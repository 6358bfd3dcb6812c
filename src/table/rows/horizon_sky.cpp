#include "table/rows/horizon_sky.hpp"

#include <algorithm>
#include <cmath>

namespace table {

namespace {

// At most half a degree of rotation between the grid's points, which moves the surface's normal
// half a degree, and the share is a smooth integral of the cosine of incidence over the sky: linear
// between the grid's points it is off by about step^2 / 8 times its second derivative, below 1e-4
// (the share's own quarter-degree steps of azimuth are coarser).
constexpr double largest_step = 0.5;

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

double sky_view_shares::of_surface(double tilt, double bearing)
{
    if (tilt != kept_tilt_ || bearing != kept_bearing_) {
        kept_share_ = irradiance::sky_view_share(horizon_, tilt, bearing);
        kept_tilt_ = tilt;
        kept_bearing_ = bearing;
    }
    return kept_share_;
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
