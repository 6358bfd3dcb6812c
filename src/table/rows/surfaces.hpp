// What the rows of trackers and of a site with its own horizon take beside the geometry,
// and the sun they take it from.
#pragma once

#include "irradiance/horizon.hpp"
#include "solar/geometry.hpp"
#include "solar/tracker.hpp"

#include <optional>

namespace table {

struct table_row;

struct surface_setup {
    solar::tracker_axis axis; // of the track rows
    std::optional<irradiance::horizon_profile> horizon;
};

// The sun a tracker follows and a horizon hides: its apparent zenith and compass
// bearing, degrees, and the same direction by cosines and sines. Taken from the row's
// sun position (with the sun in the zenith, where it has no azimuth, due south).
struct sky_sun {
    double zenith = 90.0;
    double bearing = 180.0;
    solar::sun_direction direction;
};

sky_sun sun_of(const table_row& row);

// Whether a code's surface is worked out by a tracker.
bool is_tracked(solar::tracking code);

// The row's tracked surface, with the incidence and Rb it gives; and whether the
// horizon hides the sun. `tracker` is made from the setup's axis.
void place_surface(table_row& row, const surface_setup& setup,
                   const solar::single_axis_tracker& tracker);

} // namespace table
