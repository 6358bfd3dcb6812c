// A site's own horizon: its elevation over the compass, read from lines of
// `azimuth,elevation` (bearings from north, east positive, degrees), linear between the
// points and round from the last back to the first across north.
//
// The share of the sky a surface sees above that line weights the isotropic sky's light
// by the cosine of its incidence on the surface: the integral of max(0, cos incidence)
// over the sky above both the horizontal and the horizon line, over the same integral
// over the whole sky above the horizontal, pi (1 + cos tilt) / 2. Only the part below the
// horizon line and above the horizontal is worked out: for each of 1440 quarter-degree
// steps of azimuth (at their middle) it is integrated in elevation in closed form, which
// makes a flat horizon at or below 0 degrees exactly 1, and a uniform horizon of
// elevation H seen by a horizontal surface cos^2 H.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace irradiance {

struct horizon_point {
    double azimuth = 0.0;   // 0 to 360, 360 taken as 0
    double elevation = 0.0; // -10 to 90
};

// One quarter-degree step of azimuth at its middle, for the sky share: the bearing's
// cosine and sine, and the line's elevation H there, at least 0 (radians), with its
// tangent and the integrals of cos^2 h and of sin h cos h from 0 to H.
struct horizon_step {
    double cos_azimuth = 1.0, sin_azimuth = 0.0;
    double ridge = 0.0, tan_ridge = 0.0;
    double cos_cos = 0.0, sin_cos = 0.0;
};

// Sorted by azimuth, each in [0, 360), at least two; the steps worked out from them by
// parse_horizon.
struct horizon_profile {
    std::vector<horizon_point> points;
    std::vector<horizon_step> steps;
};

enum class horizon_fault {
    none,
    malformed_line,         // not two numbers separated by a comma
    azimuth_out_of_range,   // outside 0 to 360
    elevation_out_of_range, // outside -10 to 90
    too_few_points,         // fewer than two
    repeated_azimuth,       // two points at one bearing (0 and 360 count as one)
};

// A profile, or the fault with the line it is on (0 for the file as a whole) and what
// was expected, without the file's name.
struct horizon_reading {
    horizon_profile profile;
    horizon_fault fault = horizon_fault::none;
    int line = 0;
    std::string message;
};

// Lines of `azimuth,elevation`; a first line that is not numbers is a header; blank
// lines and text from `#` on are skipped. A point at 360 with the elevation of one at 0
// only closes the profile.
horizon_reading parse_horizon(std::string_view text);

// The horizon's elevation at a bearing, degrees.
double horizon_elevation(const horizon_profile& profile, double azimuth);

// Whether the sun's centre stands below the horizon line.
bool sun_hidden(const horizon_profile& profile, double apparent_zenith, double sun_azimuth);

// The share, 0 to 1, of the isotropic sky a surface of this tilt and bearing sees above
// the horizon line (as above).
double sky_view_share(const horizon_profile& profile, double tilt, double surface_azimuth);

} // namespace irradiance
