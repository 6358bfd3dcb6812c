/*
 * Interpolates the skyline between the two points on either side of a bearing, treating the list
 * as a circle.
 */
#include "table/chart/horizon.hpp"

#include <cmath>

namespace table::chart {

double horizon_elevation(const std::vector<horizon_point>& points, double bearing)
{
    double at = std::fmod(bearing, 360.0);
    if (at < 0)
        at += 360;
    // The last point joins the first across north.
    std::size_t next = 0;
    while (next < points.size() && points[next].bearing <= at)
        ++next;
    const horizon_point& a = points[(next + points.size() - 1) % points.size()];
    const horizon_point& b = points[next % points.size()];
    double span = b.bearing - a.bearing;
    double from_a = at - a.bearing;
    // Across north both differences need a turn added: from points at 270 and 90, bearing 0 gives
    // span 180 and from_a 90, half-way.
    if (span <= 0)
        span += 360;
    if (from_a < 0)
        from_a += 360;
    return a.elevation + (b.elevation - a.elevation) * from_a / span;
}

} // namespace table::chart
