// Sunrise, transit and sunset for a user's local calendar day, after the appendix A.2 of
// Reda & Andreas's Solar Position Algorithm: the events are those of the sun's centre at
// h0' = -0.8333 degree of geocentric altitude (its upper limb on the refracted horizon)
// and the sun's upper transit. The day is given as the interval of UTC it covers, so a
// day of 23 or 25 hours, or one at UTC+14 or UTC-10, is the user's own. Each event is
// first estimated by the appendix from the UT day it falls in, then refined by Newton
// steps until the sun stands at h0' (the appendix's single correction can be many minutes
// off where the sun grazes the horizon). The steps run on the sun of that UT day as the
// appendix interpolates it between the full algorithm at 0 h of the day before, the day
// and the day after: within 1e-5 degree of the full algorithm at the event.
//
// Which events a day reports: its first sunrise and its last sunset. Near the start or end
// of a polar day, a day may hold a sunset just after midnight (the end of the previous
// evening's arc) before its sunrise, and no sunset after it: then `sunset` is that early
// one, before `sunrise`, and sunset_before_sunrise says so. daylight_seconds is the time
// within the day with the sun above h0', whatever the order of the events.
#pragma once

#include "solar/spa.hpp"

namespace solar {

enum class polar_state {
    none,  // the day has a sunrise or a sunset
    day,   // the sun stays above h0' all day
    night, // the sun stays below h0' all day
};

struct sun_events {
    double sunrise = 0; // Unix seconds, UTC
    double transit = 0;
    double sunset = 0;
    bool has_sunrise = false;
    bool has_transit = false;
    bool has_sunset = false;
    bool sunset_before_sunrise = false;
    double daylight_seconds = 0;
    polar_state polar = polar_state::none;
};

// The events within [begin, end) (Unix seconds, UTC) at latitude and longitude (degrees,
// north and east positive), with ΔT = TT - UT in seconds. With `knots`, the sun of the
// UT days around comes from them (and a day's knots serve the days after it).
sun_events sun_events_between(double begin, double end, double latitude, double longitude,
                              double delta_t, spa_knots* knots = nullptr);

// The sun's standard altitude at sunrise and sunset, degrees.
inline constexpr double sunrise_altitude = -0.8333;

} // namespace solar
