// What the sun path gathers from its rows, and its drawing once every row is in: each
// day's course across the sky and the sun at each whole hour.
#pragma once

#include "irradiance/horizon.hpp"
#include "table/chart/chart_request.hpp"
#include "table/chart/sun_path_rows.hpp"
#include "table/chart/svg_document.hpp"

#include <cstdint>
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

// The sun at one whole hour of a clock on day after day: in solar time or on one clock
// across the days; with --tz, a stretch of days that keep one offset.
struct hour_line {
    std::size_t hour = 0;
    std::int32_t offset_seconds = 0; // the clock's, ahead of UTC
    bool daylight_saving = false;    // ahead of the least offset the chart's clocks keep
    bool closed = false;             // round the year, back to its first point
    std::vector<hour_point> points;
};

struct sun_path_facts {
    const chart_request& wanted;
    const std::vector<day_curve>& curves;
    const std::vector<hour_line>& hours; // by the hour
    bool clock;
    bool southern;
    const irradiance::horizon_profile& horizon; // none, or the site's skyline
};

void draw_sun_path(svg_document& svg, const sun_path_facts& facts);

} // namespace table::chart
