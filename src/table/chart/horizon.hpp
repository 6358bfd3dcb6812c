// A site's horizon: the elevation of the skyline at each compass bearing, given at a few
// bearings and linear between them, round the circle.
#pragma once

#include <vector>

namespace table::chart {

struct horizon_point {
    double bearing = 0;   // degrees, 0 north, 90 east, below 360
    double elevation = 0; // degrees above the horizontal
};

// The skyline's elevation at `bearing` (any number of degrees) from `points` in order of
// bearing, at least two of them.
double horizon_elevation(const std::vector<horizon_point>& points, double bearing);

} // namespace table::chart
