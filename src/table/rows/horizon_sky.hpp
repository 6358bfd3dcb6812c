// The plane-of-array light as a site's horizon changes it: no beam while the sun stands
// behind the horizon line, and the isotropic sky scaled by the share of the sky dome the
// surface sees above the line.
#pragma once

#include "irradiance/horizon.hpp"
#include "irradiance/sky.hpp"
#include "solar/tracker.hpp"

#include <vector>

namespace table {

// The share (irradiance::sky_view_share) of each row's surface: for a single-axis tracker
// from a grid of its rotation worked out once per run, for a surface that faces the sun
// from a grid of tilts and bearings worked out as the rows first ask for its points.
class sky_view_shares {
public:
    // With `tracked`, the grid of `tracker`'s rotations is worked out.
    sky_view_shares(const irradiance::horizon_profile& horizon,
                    const solar::single_axis_tracker& tracker, bool tracked);

    // A surface of this tilt and compass bearing, from the grid for a tilt of 0 to 90.
    double of_surface(double tilt, double bearing);

    // The tracker turned to `theta` degrees, within its limit.
    double of_rotation(double theta) const;

private:
    const irradiance::horizon_profile& horizon_;
    double first_theta_ = 0.0;
    double step_ = 0.0;
    std::vector<double> grid_; // from first_theta_, every step_ degrees
    // The surface grid's points by tilt, then bearing; NaN until first asked for.
    std::vector<double> facing_;
    // The 4 by 4 points around the cell last asked for, from one step below its corner.
    int kept_row_ = -1, kept_column_ = -1;
    double kept_points_[4][4] = {};

    double facing_point(int tilt_step, int bearing_step);
};

// `poa` under the horizon: poa_direct 0 while `shaded`, the isotropic part of the sky
// times `share`, and the sky diffuse and global totals made up again.
irradiance::poa_components under_horizon(const irradiance::poa_components& poa, bool shaded,
                                         double share);

} // namespace table
