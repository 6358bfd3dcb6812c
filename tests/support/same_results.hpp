// Two results of the geometry compared field by field, by their bits (their padding
// is not compared): the check that a faster way gives what compute() gives.
#pragma once

#include "solar/geometry.hpp"

#include <cstring>

inline bool same_results(const solar::results& a, const solar::results& b)
{
    auto same = [](auto x, auto y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return same(a.deg_to_rad, b.deg_to_rad) && same(a.slope, b.slope) &&
           same(a.surface_azimuth, b.surface_azimuth) && same(a.declination, b.declination) &&
           same(a.latitude_rad, b.latitude_rad) && same(a.sunset_hour_angle, b.sunset_hour_angle) &&
           same(a.hour_angle, b.hour_angle) && same(a.incidence_angle, b.incidence_angle) &&
           same(a.zenith_angle, b.zenith_angle) && same(a.rb_ratio, b.rb_ratio) &&
           a.day_length == b.day_length && a.accepted == b.accepted;
}
