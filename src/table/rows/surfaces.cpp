#include "table/rows/surfaces.hpp"

#include "runtime/fp.hpp"
#include "table/rows/rows.hpp"

#include <cmath>

namespace table {

sky_sun sun_of(const table_row& row)
{
    const solar::sun_position& at = row.sun;
    sky_sun sun;
    sun.zenith = 90.0 - at.altitude;
    if (at.azimuth_known)
        sun.bearing = solar::bearing_from_south(at.azimuth);
    // A bearing is the azimuth from south turned half a turn.
    double sin_azimuth =
        std::copysign(std::sqrt(1.0 - at.cos_azimuth * at.cos_azimuth), at.azimuth);
    sun.direction = {at.cos_zenith, at.sin_zenith, -at.cos_azimuth, -sin_azimuth,
                     sun.zenith < 90.0};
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
                          ? solar::track(tracker, sun.direction)
                          : solar::track_two_axis(sun.zenith, sun.bearing);
        // The incidence kept as the geometry keeps its angles, so that every writer shows
        // it as it shows a fixed surface's; Rb as the geometry has it, cos i / cos z (the
        // position's cosine is that of the stored zenith angle).
        solar::results& r = row.results;
        r.incidence_angle = runtime::store_real4(row.surface.incidence * r.deg_to_rad);
        r.rb_ratio = runtime::store_real4(row.surface.cos_incidence / row.sun.cos_zenith);
    }
    row.shaded = setup.horizon && sun.zenith < 90.0 &&
                 irradiance::sun_hidden(*setup.horizon, sun.zenith, sun.bearing);
}

} // namespace table
