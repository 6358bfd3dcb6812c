#include "solar/tracker.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace solar {

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;
constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

double bearing(double x_east, double y_north, double flat_bearing)
{
    if (x_east == 0.0 && y_north == 0.0)
        return flat_bearing;
    double degrees = std::atan2(x_east, y_north) * degrees_per_radian;
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

double incidence_degrees(double cos_incidence)
{
    return std::acos(std::clamp(cos_incidence, -1.0, 1.0)) * degrees_per_radian;
}

// The ideal rotation turned back, where the rows would shade each other, to the angle
// at which the shadow's edge just meets the next row.
double backtracked(const single_axis_tracker& t, double ideal)
{
    double x = std::fabs(std::cos(ideal - t.axis.cross_axis_tilt * radians_per_degree)) /
               (t.axis.gcr * t.cos_cross);
    if (x >= 1.0)
        return ideal;
    return ideal - std::copysign(std::acos(x), ideal);
}

} // namespace

single_axis_tracker make_tracker(const tracker_axis& axis)
{
    single_axis_tracker t;
    t.axis = axis;
    t.sin_tilt = std::sin(axis.axis_tilt * radians_per_degree);
    t.cos_tilt = std::cos(axis.axis_tilt * radians_per_degree);
    t.sin_azimuth = std::sin(axis.axis_azimuth * radians_per_degree);
    t.cos_azimuth = std::cos(axis.axis_azimuth * radians_per_degree);
    t.cos_cross = std::cos(axis.cross_axis_tilt * radians_per_degree);
    return t;
}

tracked_surface track(const single_axis_tracker& t, double apparent_zenith, double sun_azimuth)
{
    // East, north, up: the sun, the surface normal at rest (n0) and the direction a
    // positive rotation turns it to (e), both perpendicular to the axis.
    double sin_z = std::sin(apparent_zenith * radians_per_degree);
    double sx = sin_z * std::sin(sun_azimuth * radians_per_degree);
    double sy = sin_z * std::cos(sun_azimuth * radians_per_degree);
    double sz = std::cos(apparent_zenith * radians_per_degree);
    double n0x = t.sin_tilt * t.sin_azimuth, n0y = t.sin_tilt * t.cos_azimuth, n0z = t.cos_tilt;
    double ex = t.cos_azimuth, ey = -t.sin_azimuth;

    tracked_surface out;
    out.sun_up = apparent_zenith < 90.0;
    double theta = 0.0;
    if (out.sun_up) {
        theta = std::atan2(sx * ex + sy * ey, sx * n0x + sy * n0y + sz * n0z);
        if (t.axis.backtrack)
            theta = backtracked(t, theta);
        double limit = t.axis.max_angle * radians_per_degree;
        theta = std::clamp(theta, -limit, limit);
    }
    double c = std::cos(theta), s = std::sin(theta);
    double nx = c * n0x + s * ex, ny = c * n0y + s * ey, nz = c * n0z;
    out.tracker_theta = theta * degrees_per_radian;
    out.surface_tilt = incidence_degrees(nz);
    // A flat surface faces where the smallest negative rotation would turn it.
    double flat_bearing = std::fmod(t.axis.axis_azimuth + 270.0, 360.0);
    out.surface_azimuth = bearing(nx, ny, flat_bearing);
    out.cos_incidence = nx * sx + ny * sy + nz * sz;
    out.incidence = incidence_degrees(out.cos_incidence);
    return out;
}

tracked_surface track_two_axis(double apparent_zenith, double sun_azimuth)
{
    tracked_surface out;
    out.sun_up = apparent_zenith < 90.0;
    if (out.sun_up) {
        out.surface_tilt = apparent_zenith;
        out.surface_azimuth = sun_azimuth;
        out.cos_incidence = 1.0;
        return out;
    }
    out.surface_azimuth = 180.0;
    out.cos_incidence = std::cos(apparent_zenith * radians_per_degree);
    out.incidence = apparent_zenith;
    return out;
}

} // namespace solar
