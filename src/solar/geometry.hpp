// The solar geometry of one input set: declination, sunset hour angle and day
// length, hour angle, and the incidence angle, zenith angle and Rb for the
// chosen way of tracking. Every value kept is rounded to single precision.
#pragma once

#include <cstdint>
#include <string_view>

namespace solar {

enum class tracking { ns, ew, fix, unknown };

// Cooper's equation is the dialogue's; Spencer's (1971) series is within 0.3 degrees of
// the sun's declination at noon, Cooper's up to 1.26 degrees off (one value for a whole
// day: near the equinoxes the sun's moves 0.4 degrees a day).
enum class declination_method { cooper, spencer };

// The tracking code as fixed-length text (blank padded, case-sensitive), tried
// in the order "ns", "ew", "fix".
tracking classify_code(std::string_view code);

struct input_set {
    tracking code = tracking::unknown;
    float latitude = 0.0f;        // degrees, north positive
    float day_number = 0.0f;      // 1 for the first day of the year
    float slope_degrees = 0.0f;   // surface tilt; the caller passes 0 unless "fix"
    float azimuth_degrees = 0.0f; // east negative, west positive; 0 unless "fix"
    float solar_time = 0.0f;      // hours, 24-hour scale
    declination_method declination = declination_method::cooper;
};

struct results {
    float deg_to_rad = 0.0f;
    float slope = 0.0f;           // radians
    float surface_azimuth = 0.0f; // radians
    float declination = 0.0f;     // radians
    float latitude_rad = 0.0f;
    float sunset_hour_angle = 0.0f; // degrees
    float hour_angle = 0.0f;        // degrees, negative before solar noon
    float incidence_angle = 0.0f;   // radians
    float zenith_angle = 0.0f;      // radians
    float rb_ratio = 0.0f;
    std::int32_t day_length = 0; // whole hours, truncated
    bool accepted = false;       // false for an unknown code: the last three are not computed
};

// Runs the computation; an intrinsic-function or arithmetic fault raises a
// MATH run-time error.
results compute(const input_set& input);

// The part of the geometry that does not change with the time: the surface angles,
// the declination, the sunset hour angle and day length, the sines and cosines of
// the latitude, declination, tilt and azimuth, and the equation of time (for the
// clock times of a table).
struct day_geometry {
    input_set input; // its solar_time is not used
    results base;    // up to day_length; the hour angle and after are not set
    double sin_phi = 0.0, cos_phi = 0.0;
    double sin_delta = 0.0, cos_delta = 0.0;
    double sin_beta = 0.0, cos_beta = 0.0;
    double sin_gamma = 0.0, cos_gamma = 0.0;
    double equation_of_time = 0.0; // minutes
};

// The day's part of compute(input), for a table that has many times of one day.
day_geometry compute_day(const input_set& input);

// compute() of the day's input at `solar_time`: the same bits in every field, with
// the day's part computed once.
results compute(const day_geometry& day, float solar_time);

// A stored radian value in degrees as shown: divided by the stored deg_to_rad
// and rounded to single precision.
float display_degrees(float radians, float deg_to_rad);

} // namespace solar
