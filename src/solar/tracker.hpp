// Surfaces that follow the sun: a single-axis tracker with its rotation limit and
// backtracking between rows, and a two-axis tracker. Degrees throughout; azimuths are
// compass bearings (from north, east positive, 0 to 360).
#pragma once

namespace solar {

struct tracker_axis {
    double axis_tilt = 0.0;      // from the horizontal, down towards axis_azimuth
    double axis_azimuth = 180.0; // the bearing the axis points to
    double max_angle = 60.0;     // the rotation limit either way
    double gcr = 0.35;           // ground coverage ratio: module width over row pitch
    bool backtrack = true;
    // The ground's slope across the axis, right-handed about it as the rotation is:
    // positive where the ground falls towards the side a positive rotation faces.
    double cross_axis_tilt = 0.0;
};

// The axis's sines and cosines, worked out once for a run of sun positions.
struct single_axis_tracker {
    tracker_axis axis;
    double sin_tilt = 0.0, cos_tilt = 1.0;
    double sin_cross = 0.0, cos_cross = 1.0;
    double sin_limit = 0.0, cos_limit = 1.0;
    double rest_bearing = 180.0;                  // the axis azimuth in [0, 360)
    double sin_bearing = 0.0, cos_bearing = -1.0; // of the axis azimuth
};

single_axis_tracker make_tracker(const tracker_axis& axis);

struct tracked_surface {
    double tracker_theta = 0.0; // the rotation, right-handed about the axis
    double surface_tilt = 0.0;
    double surface_azimuth = 0.0;
    double cos_incidence = 0.0; // of the sun on the surface, also with the sun down
    double incidence = 0.0;
    bool sun_up = false; // apparent zenith below 90
};

// The rotation that faces the sun most nearly (Anderson and Mikofski 2020): ideally the
// surface normal in the plane of the axis and the sun; with backtracking, turned back
// where the next row would shade this one, over ground of the axis's cross slope; then
// held within the rotation limit. With the sun down it rests at 0.
tracked_surface track(const single_axis_tracker& tracker, double apparent_zenith,
                      double sun_azimuth);

// The sun's direction by the cosines and sines of its apparent zenith and of its compass
// bearing, for a caller that has them.
struct sun_direction {
    double cos_zenith = 0.0, sin_zenith = 1.0;
    double cos_bearing = -1.0, sin_bearing = 0.0;
    bool up = false; // apparent zenith below 90
};

// track() of the sun in that direction (the one above takes their sines and cosines).
tracked_surface track(const single_axis_tracker& tracker, const sun_direction& sun);

// The surface of the tracker turned to `theta` degrees, whatever the sun: its rotation,
// tilt and azimuth (the incidence is not worked out).
tracked_surface turned_to(const single_axis_tracker& tracker, double theta);

// The surface normal to the sun while it is up (incidence 0); flat with the sun down,
// facing 180 (any bearing would do). Its tracker_theta is always 0.
tracked_surface track_two_axis(double apparent_zenith, double sun_azimuth);

} // namespace solar
