// What the sun path gathers from its rows, and its drawing once every row is in: each
// day's course across the sky and the sun at each whole hour.
#pragma once

#include "irradiance/horizon.hpp"
#include "table/chart/chart_request.hpp"
#include "table/chart/sun_path_rows.hpp"
#include "table/chart/svg_document.hpp"

#include <vector>

namespace table::chart {

// A point of the sky as the chart places it: `across` is the azimuth measured from the
// direction the noon sun mostly stands in (due south for a site north of the equator,
// due north for one south of it), east negative, so that east is left and west right.
struct sky_point {
    double across = 0;
    double altitude = 0;
    bool known = false; // the azimuth is defined
};

inline double across_of(double south_azimuth, bool southern)
{
    if (!southern)
        return south_azimuth;
    return south_azimuth > 0 ? 180 - south_azimuth : -180 - south_azimuth;
}

// The same turn, back (it is its own inverse).
inline double south_azimuth_of(double across, bool southern) { return across_of(across, southern); }

struct day_curve {
    path_day day;
    double declination = 0; // degrees
    std::vector<sky_point> points;
};

struct hour_point {
    double order = 0; // the declination (solar hours) or the day (clock hours)
    sky_point at;
};

struct sun_path_facts {
    const chart_request& wanted;
    const std::vector<day_curve>& curves;
    const std::vector<std::vector<hour_point>>& hours; // by the hour
    bool clock;
    bool southern;
    bool closed_hours;                          // the hour lines go round the year
    const irradiance::horizon_profile& horizon; // none, or the site's skyline
};

void draw_sun_path(svg_document& svg, const sun_path_facts& facts);

} // namespace table::chart
