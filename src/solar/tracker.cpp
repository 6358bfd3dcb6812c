#include "solar/tracker.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace solar {

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;
constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

// The arc tangent of y / x in (-180, 180] degrees. Where x > 0 atan2(y, x) is
// atan(y / x), which costs half as much.
double angle_of(double y, double x)
{
    return (x > 0.0 ? std::atan(y / x) : std::atan2(y, x)) * degrees_per_radian;
}

// The bearing of a surface normal turned by (c, s) from rest: its horizontal part is
// c sin(axis tilt) along the axis's bearing and s across it, towards the bearing + 90.
// A flat surface is given the bearing the smallest negative rotation would turn it to.
double surface_bearing(const single_axis_tracker& t, double c, double s)
{
    double along = c * t.sin_tilt;
    // Straight across the axis where `along` is 0 (a level axis), or flat.
    double across = s == 0.0 ? -90.0 : std::copysign(90.0, s);
    double offset = along == 0.0 ? across : angle_of(s, along);
    double degrees = t.rest_bearing + offset;
    if (degrees < 0.0)
        degrees += 360.0;
    return degrees >= 360.0 ? degrees - 360.0 : degrees;
}

double incidence_degrees(double cos_incidence)
{
    return std::acos(std::clamp(cos_incidence, -1.0, 1.0)) * degrees_per_radian;
}

// A rotation by its cosine and sine.
struct turn {
    double c = 1.0, s = 0.0;
};

// The ideal rotation turned back, where the rows would shade each other, to the angle
// at which the shadow's edge just meets the next row: ideal - sign(ideal) acos(x), by
// the difference formulas with cos acos x = x and sin acos x = sqrt(1 - x^2).
turn backtracked(const single_axis_tracker& t, turn ideal)
{
    double x =
        std::fabs(ideal.c * t.cos_cross + ideal.s * t.sin_cross) / (t.axis.gcr * t.cos_cross);
    if (x >= 1.0)
        return ideal;
    double back = std::copysign(std::sqrt(1.0 - x * x), ideal.s);
    return {ideal.c * x + ideal.s * back, ideal.s * x - ideal.c * back};
}

// The surface of the rotation: the normal c n0 + s e, c sin(axis tilt) of it horizontal
// along the axis's bearing, s horizontal across it, c cos(axis tilt) up.
void set_surface(const single_axis_tracker& t, turn rotation, tracked_surface& out)
{
    double c = rotation.c, s = rotation.s;
    double horizontal = std::sqrt(c * t.sin_tilt * (c * t.sin_tilt) + s * s);
    out.surface_tilt = angle_of(horizontal, c * t.cos_tilt);
    out.surface_azimuth = surface_bearing(t, c, s);
}

} // namespace

single_axis_tracker make_tracker(const tracker_axis& axis)
{
    single_axis_tracker t;
    t.axis = axis;
    t.sin_tilt = std::sin(axis.axis_tilt * radians_per_degree);
    t.cos_tilt = std::cos(axis.axis_tilt * radians_per_degree);
    t.sin_cross = std::sin(axis.cross_axis_tilt * radians_per_degree);
    t.cos_cross = std::cos(axis.cross_axis_tilt * radians_per_degree);
    t.rest_bearing = std::fmod(axis.axis_azimuth, 360.0);
    if (t.rest_bearing < 0.0)
        t.rest_bearing += 360.0;
    t.sin_bearing = std::sin(axis.axis_azimuth * radians_per_degree);
    t.cos_bearing = std::cos(axis.axis_azimuth * radians_per_degree);
    t.sin_limit = std::sin(axis.max_angle * radians_per_degree);
    t.cos_limit = std::cos(axis.max_angle * radians_per_degree);
    return t;
}

namespace {

// The sun by the sine and cosine of its zenith angle and of its bearing from the axis's.
struct sun_from_axis {
    double sin_zenith, cos_zenith;
    double sin_bearing, cos_bearing;
    bool up;
};

tracked_surface track_from_axis(const single_axis_tracker& t, const sun_from_axis& sun)
{
    // The sun's direction split into its parts along the surface normal at rest
    // (`along`: the axis tilted, the axis's bearing) and along the direction a positive
    // rotation turns that normal to (`across`: level, the bearing + 90); both are
    // perpendicular to the axis, and they need only the sun's bearing from the axis's.
    double along = sun.sin_zenith * sun.cos_bearing * t.sin_tilt + sun.cos_zenith * t.cos_tilt;
    double across = sun.sin_zenith * sun.sin_bearing;

    tracked_surface out;
    out.sun_up = sun.up;
    // The rotation is worked on as its cosine and sine, with one arc tangent for the
    // angle shown: the ideal one faces the sun's projection (along, across) on the plane
    // normal to the axis, so its cosine and sine are those over their length.
    turn rotation;
    if (out.sun_up) {
        double length = std::sqrt(along * along + across * across);
        if (length > 0.0)
            rotation = {along / length, across / length};
        if (t.axis.backtrack)
            rotation = backtracked(t, rotation);
    }
    double theta = angle_of(rotation.s, rotation.c);
    if (std::fabs(theta) > t.axis.max_angle) {
        theta = std::copysign(t.axis.max_angle, theta);
        rotation = {t.cos_limit, std::copysign(t.sin_limit, theta)};
    }
    double c = rotation.c, s = rotation.s;
    out.tracker_theta = theta;
    set_surface(t, rotation, out);
    out.cos_incidence = c * along + s * across;
    out.incidence = incidence_degrees(out.cos_incidence);
    return out;
}

} // namespace

tracked_surface track(const single_axis_tracker& t, double apparent_zenith, double sun_azimuth)
{
    double from_axis = (sun_azimuth - t.axis.axis_azimuth) * radians_per_degree;
    return track_from_axis(t, {std::sin(apparent_zenith * radians_per_degree),
                               std::cos(apparent_zenith * radians_per_degree), std::sin(from_axis),
                               std::cos(from_axis), apparent_zenith < 90.0});
}

tracked_surface track(const single_axis_tracker& t, const sun_direction& sun)
{
    // The bearing from the axis's by the difference formulas.
    return track_from_axis(t, {sun.sin_zenith, sun.cos_zenith,
                               sun.sin_bearing * t.cos_bearing - sun.cos_bearing * t.sin_bearing,
                               sun.cos_bearing * t.cos_bearing + sun.sin_bearing * t.sin_bearing,
                               sun.up});
}

tracked_surface turned_to(const single_axis_tracker& t, double theta)
{
    tracked_surface out;
    out.tracker_theta = theta;
    set_surface(t, {std::cos(theta * radians_per_degree), std::sin(theta * radians_per_degree)},
                out);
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
