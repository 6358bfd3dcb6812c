#include "solar/sun_events.hpp"

#include "solar/spa.hpp"

#include <cmath>
#include <numbers>
#include <vector>

namespace solar {

namespace {

constexpr double radian = std::numbers::pi / 180.0;
constexpr double day_seconds = 86400.0;
// The sun's hour angle turns 360.985647 degrees in a day.
constexpr double hour_angle_rate = 360.985647 / day_seconds; // degrees a second

double limit_degrees(double d) { return d - 360.0 * std::floor(d / 360.0); }
double limit_half_turn(double d) { return limit_degrees(d + 180.0) - 180.0; }
double limit_fraction(double m) { return m - std::floor(m); }

struct place {
    double latitude;
    double longitude;
    double delta_t;
};

// The sun's geocentric hour angle and altitude at an instant, degrees, and the altitude's
// rate, degrees a second.
struct sun_height {
    double hour_angle;
    double altitude;
    double rate;
};

sun_height sun_height_at(double t, const place& p)
{
    spa_instant s = spa_instant_at(t, p.delta_t);
    double h = limit_half_turn(s.nu + p.longitude - s.alpha);
    double sin_phi = std::sin(p.latitude * radian);
    double cos_phi = std::cos(p.latitude * radian);
    double sin_alt = sin_phi * s.sin_delta + cos_phi * s.cos_delta * std::cos(h * radian);
    double altitude = std::asin(sin_alt) / radian;
    double cos_alt = std::sqrt(std::fmax(1e-12, 1.0 - sin_alt * sin_alt));
    double rate = -cos_phi * s.cos_delta * std::sin(h * radian) / cos_alt * hour_angle_rate;
    return {h, altitude, rate};
}

// The appendix's estimates for the UT day from `day_start` (Unix seconds at 0 UT): the
// transit, sunrise and sunset as instants, and whether the sun crosses h0' at all.
struct day_estimate {
    double transit;
    double sunrise;
    double sunset;
    bool crosses;
};

// a, b of the appendix's interpolation, a difference of a day taken mod 1 turn if beyond
// 2 degrees (the right ascension's wrap at 360).
double day_difference(double later, double earlier)
{
    double d = later - earlier;
    return std::fabs(d) > 2.0 ? d - 360.0 * std::round(d / 360.0) : d;
}

day_estimate appendix_estimate(double day_start, const place& p)
{
    double nu = spa_instant_at(day_start, 0.0).nu;
    spa_instant before = spa_instant_at(day_start - day_seconds, 0.0);
    spa_instant today = spa_instant_at(day_start, 0.0);
    spa_instant after = spa_instant_at(day_start + day_seconds, 0.0);
    double sin_phi = std::sin(p.latitude * radian);
    double cos_phi = std::cos(p.latitude * radian);

    double m0 = limit_fraction((today.alpha - p.longitude - nu) / 360.0);
    double cos_h0 = (std::sin(sunrise_altitude * radian) - sin_phi * today.sin_delta) /
                    (cos_phi * today.cos_delta);
    bool crosses = std::fabs(cos_h0) <= 1.0;
    double h0 = crosses ? std::acos(cos_h0) / radian : 0.0;
    double m[3] = {m0, limit_fraction(m0 - h0 / 360.0), limit_fraction(m0 + h0 / 360.0)};

    double a = day_difference(today.alpha, before.alpha);
    double b = day_difference(after.alpha, today.alpha);
    double a_delta = today.delta - before.delta;
    double b_delta = after.delta - today.delta;
    double at[3];
    double h_local[3];
    double alt[3];
    double d_local[3];
    for (int i = 0; i < 3; ++i) {
        double nu_i = nu + 360.985647 * m[i];
        double n = m[i] + p.delta_t / day_seconds;
        double alpha_i = today.alpha + n * (a + b + (b - a) * n) / 2.0;
        d_local[i] = today.delta + n * (a_delta + b_delta + (b_delta - a_delta) * n) / 2.0;
        h_local[i] = limit_half_turn(nu_i + p.longitude - alpha_i);
        alt[i] =
            std::asin(sin_phi * std::sin(d_local[i] * radian) +
                      cos_phi * std::cos(d_local[i] * radian) * std::cos(h_local[i] * radian)) /
            radian;
    }
    at[0] = m[0] - h_local[0] / 360.0;
    for (int i = 1; i < 3; ++i)
        at[i] = m[i] + (alt[i] - sunrise_altitude) / (360.0 * std::cos(d_local[i] * radian) *
                                                      cos_phi * std::sin(h_local[i] * radian));
    return {day_start + at[0] * day_seconds, day_start + at[1] * day_seconds,
            day_start + at[2] * day_seconds, crosses};
}

// The upper transit nearest `guess`: Newton on the hour angle.
double refine_transit(double guess, const place& p)
{
    double t = guess;
    for (int i = 0; i < 8; ++i) {
        double h = sun_height_at(t, p).hour_angle;
        t -= h / hour_angle_rate;
        if (std::fabs(h) < 1e-7)
            break;
    }
    return t;
}

// The instant in [lo, hi] where the altitude crosses h0', if the altitude at the two
// ends lies on either side of it: Newton steps from `guess`, kept inside the bracket, by
// bisection where a step would leave it.
bool refine_crossing(double lo, double hi, double guess, const place& p, double& at)
{
    double f_lo = sun_height_at(lo, p).altitude - sunrise_altitude;
    double f_hi = sun_height_at(hi, p).altitude - sunrise_altitude;
    if ((f_lo < 0.0) == (f_hi < 0.0))
        return false;
    double t = guess > lo && guess < hi ? guess : (lo + hi) / 2.0;
    for (int i = 0; i < 60; ++i) {
        sun_height s = sun_height_at(t, p);
        double f = s.altitude - sunrise_altitude;
        if (std::fabs(f) < 1e-5 || hi - lo < 1e-3)
            break;
        if ((f < 0.0) == (f_lo < 0.0))
            lo = t;
        else
            hi = t;
        double next = s.rate != 0.0 ? t - f / s.rate : lo - 1.0;
        t = next > lo && next < hi ? next : (lo + hi) / 2.0;
    }
    at = t;
    return true;
}

// An estimate moved by whole days into [lo, hi], or the bracket's middle.
double estimate_within(double estimate, double lo, double hi)
{
    for (double shift : {0.0, day_seconds, -day_seconds})
        if (estimate + shift > lo && estimate + shift < hi)
            return estimate + shift;
    return (lo + hi) / 2.0;
}

struct crossing {
    double at;
    bool rise;
};

} // namespace

sun_events sun_events_between(double begin, double end, double latitude, double longitude,
                              double delta_t)
{
    place p{latitude, longitude, delta_t};
    // The upper transits from the one before the day to the one after it, each found
    // from the UT day it falls in.
    double first_day = std::floor(begin / day_seconds) * day_seconds - day_seconds;
    std::vector<double> transits;
    std::vector<day_estimate> estimates;
    for (double day = first_day; day < end + 2.0 * day_seconds; day += day_seconds) {
        day_estimate e = appendix_estimate(day, p);
        double t = refine_transit(e.transit, p);
        if (!transits.empty() && t - transits.back() < day_seconds / 2.0)
            continue;
        transits.push_back(t);
        estimates.push_back(e);
    }

    sun_events events;
    std::vector<crossing> crossings;
    for (std::size_t k = 0; k < transits.size(); ++k) {
        double t = transits[k];
        if (!events.has_transit && t >= begin && t < end) {
            events.transit = t;
            events.has_transit = true;
        }
        // The rise lies between the lower culmination before the transit and the
        // transit, the set between the transit and the lower culmination after it.
        double lower_before = k > 0 ? (transits[k - 1] + t) / 2.0 : t - day_seconds / 2.0;
        double lower_after =
            k + 1 < transits.size() ? (t + transits[k + 1]) / 2.0 : t + day_seconds / 2.0;
        double at = 0.0;
        if (refine_crossing(lower_before, t, estimate_within(estimates[k].sunrise, lower_before, t),
                            p, at))
            crossings.push_back({at, true});
        if (refine_crossing(t, lower_after, estimate_within(estimates[k].sunset, t, lower_after), p,
                            at))
            crossings.push_back({at, false});
    }

    bool up = sun_height_at(begin, p).altitude > sunrise_altitude;
    double up_since = begin;
    bool up_at_begin = up;
    for (const crossing& c : crossings) {
        if (c.at < begin || c.at >= end)
            continue;
        if (c.rise && !events.has_sunrise) {
            events.sunrise = c.at;
            events.has_sunrise = true;
        }
        if (!c.rise) {
            events.sunset = c.at;
            events.has_sunset = true;
        }
        if (c.rise && !up)
            up_since = c.at;
        if (!c.rise && up)
            events.daylight_seconds += c.at - up_since;
        up = c.rise;
    }
    if (up)
        events.daylight_seconds += end - up_since;
    events.sunset_before_sunrise =
        events.has_sunrise && events.has_sunset && events.sunset < events.sunrise;
    if (!events.has_sunrise && !events.has_sunset)
        events.polar = up_at_begin ? polar_state::day : polar_state::night;
    return events;
}

} // namespace solar
