#include "table/rows/surfaces.hpp"

#include "runtime/fp.hpp"
#include "table/rows/rows.hpp"

#include <cmath>

namespace table {

sky_sun sun_of(const table_row& row)
{
    sky_sun sun;
    sun.zenith = 90.0 - row.sun.altitude;
    if (row.sun.azimuth_known)
        sun.bearing = solar::bearing_from_south(row.sun.azimuth);
    return sun;
}

bool is_tracked(solar::tracking code)
{
    return code == solar::tracking::track || code == solar::tracking::dual;
}

void place_surface(table_row& row, const surface_setup& setup,
                   const solar::single_axis_tracker& tracker)
{
    sky_sun sun = sun_of(row);
    solar::tracking code = row.input.code;
    if (is_tracked(code)) {
        row.surface = code == solar::tracking::track
                          ? solar::track(tracker, sun.zenith, sun.bearing)
                          : solar::track_two_axis(sun.zenith, sun.bearing);
        // The incidence kept as the geometry keeps its angles, so that every writer shows
        // it as it shows a fixed surface's; Rb as the geometry has it, cos i / cos z.
        solar::results& r = row.results;
        r.incidence_angle = runtime::store_real4(row.surface.incidence * r.deg_to_rad);
        r.rb_ratio = runtime::store_real4(row.surface.cos_incidence / std::cos(r.zenith_angle));
    }
    row.shaded = setup.horizon && sun.zenith < 90.0 &&
                 irradiance::sun_hidden(*setup.horizon, sun.zenith, sun.bearing);
}

} // namespace table
