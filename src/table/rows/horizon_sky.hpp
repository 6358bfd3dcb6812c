// The plane-of-array light as a site's horizon changes it: no beam while the sun stands
// behind the horizon line, and the isotropic sky scaled by the share of the sky dome the
// surface sees above the line.
#pragma once

#include "irradiance/horizon.hpp"
#include "irradiance/sky.hpp"
#include "solar/tracker.hpp"

#include <vector>

namespace table {

// The share (irradiance::sky_view_share) of each row's surface, worked out once per
// fixed surface and, for a single-axis tracker, once per run on a grid of its rotation.
class sky_view_shares {
public:
    // With `tracked`, the grid of `tracker`'s rotations is worked out.
    sky_view_shares(const irradiance::horizon_profile& horizon,
                    const solar::single_axis_tracker& tracker, bool tracked);

    // A surface of this tilt and compass bearing; the last one asked for is kept, so a
    // run of rows on one surface works it out once.
    double of_surface(double tilt, double bearing);

    // The tracker turned to `theta` degrees, within its limit.
    double of_rotation(double theta) const;

private:
    const irradiance::horizon_profile& horizon_;
    double first_theta_ = 0.0;
    double step_ = 0.0;
    std::vector<double> grid_; // from first_theta_, every step_ degrees
    double kept_tilt_ = -1.0, kept_bearing_ = 0.0, kept_share_ = 1.0;
};

// `poa` under the horizon: poa_direct 0 while `shaded`, the isotropic part of the sky
// times `share`, and the sky diffuse and global totals made up again.
irradiance::poa_components under_horizon(const irradiance::poa_components& poa, bool shaded,
                                         double share);

} // namespace table
