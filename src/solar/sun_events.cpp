#include "solar/sun_events.hpp"

#include "solar/spa.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace solar {

namespace {

constexpr double radian = std::numbers::pi / 180.0;
constexpr double day_seconds = 86400.0;

double limit_degrees(double d) { return d - 360.0 * std::floor(d / 360.0); }
double limit_half_turn(double d) { return limit_degrees(d + 180.0) - 180.0; }
double limit_fraction(double m) { return m - std::floor(m); }

struct place {
    double latitude;
    double longitude;
    double delta_t;
    double sin_phi;
    double cos_phi;
};

// a, b of the appendix's interpolation, a difference of a day taken mod 1 turn if beyond
// 2 degrees (the right ascension's wrap at 360).
double day_difference(double later, double earlier)
{
    double d = later - earlier;
    return std::fabs(d) > 2.0 ? d - 360.0 * std::round(d / 360.0) : d;
}

// The sun of the UT days around a local day: the full algorithm at 0 h (ΔT = 0, so 0 TT
// as the appendix takes it) of each day from the one before the first to the one after
// the last; given knots, 0 h TT is a knot of theirs, so the terms there are the full
// algorithm's, worked out once for every day that needs them. Between them, within a UT day, α and
// δ are the appendix's parabola through the day before, the day and the day after, and the sidereal
// time is the mean one's steady turn plus the nutation's share, on the same parabola: within 1e-5
// degree of the full algorithm, a tenth of the 1e-4 the events are refined to, at a few
// multiplications an instant.
struct sun_model {
    double first_day = 0; // Unix seconds at 0 UT of the first UT day
    int days = 0;
    std::vector<spa_instant> knots; // at 0 h of first_day - 1 day ... the last day + 1
    std::vector<double> shares;     // the nutation's share of ν at each, Δψ cos ε
};

double nutation_share(const spa_instant& s) { return s.delta_psi * std::cos(s.epsilon * radian); }

sun_model model_between(double from, double to, spa_knots* knots)
{
    sun_model m;
    m.first_day = std::floor(from / day_seconds) * day_seconds;
    m.days = static_cast<int>(std::floor(to / day_seconds) - m.first_day / day_seconds) + 1;
    m.knots.reserve(m.days + 2);
    m.shares.reserve(m.days + 2);
    for (int k = 0; k <= m.days + 1; ++k) {
        m.knots.push_back(spa_instant_at(m.first_day + (k - 1) * day_seconds, 0.0, knots));
        m.shares.push_back(nutation_share(m.knots.back()));
    }
    return m;
}

// The model's UT day that holds t (the first or last beyond them).
int day_index(const sun_model& m, double t)
{
    int i = static_cast<int>(std::floor((t - m.first_day) / day_seconds));
    return i < 0 ? 0 : (i >= m.days ? m.days - 1 : i);
}

// The sun's geocentric hour angle and altitude at an instant, degrees, the altitude's
// rate, degrees a second, and the hour angle's.
struct sun_height {
    double hour_angle;
    double altitude;
    double rate;
    double hour_angle_rate;
};

// The parabola through y(-1), y(0), y(1) at n, and its slope.
double parabola(double before, double today, double after, double n)
{
    double a = today - before;
    double b = after - today;
    return today + n * (a + b + (b - a) * n) / 2.0;
}
double parabola_slope(double before, double today, double after, double n)
{
    double a = today - before;
    double b = after - today;
    return (a + b) / 2.0 + (b - a) * n;
}

// The sun's hour angle at an instant, degrees, and its rate, degrees a second; the
// model's day and the place in it, for the declination.
struct sun_turn {
    double hour_angle;
    double hour_angle_rate;
    int day;
    double n;
};

sun_turn sun_turn_at(double t, const sun_model& m, const place& p)
{
    int i = day_index(m, t);
    const spa_instant& before = m.knots[i];
    const spa_instant& today = m.knots[i + 1];
    const spa_instant& after = m.knots[i + 2];
    const double* share = &m.shares[i];
    double day_start = m.first_day + i * day_seconds;
    double elapsed = (t - day_start) / day_seconds;
    double n = elapsed + p.delta_t / day_seconds;
    double alpha_before = today.alpha - day_difference(today.alpha, before.alpha);
    double alpha_after = today.alpha + day_difference(after.alpha, today.alpha);
    double alpha = parabola(alpha_before, today.alpha, alpha_after, n);
    double nu =
        today.nu - share[1] + 360.98564736629 * elapsed + parabola(share[0], share[1], share[2], n);
    double h = limit_half_turn(nu + p.longitude - alpha);
    double h_rate =
        (360.98564736629 - parabola_slope(alpha_before, today.alpha, alpha_after, n)) / day_seconds;
    return {h, h_rate, i, n};
}

sun_height sun_height_at(double t, const sun_model& m, const place& p)
{
    sun_turn turn = sun_turn_at(t, m, p);
    const spa_instant& before = m.knots[turn.day];
    const spa_instant& today = m.knots[turn.day + 1];
    const spa_instant& after = m.knots[turn.day + 2];
    double delta = parabola(before.delta, today.delta, after.delta, turn.n);
    double h = turn.hour_angle;
    double h_rate = turn.hour_angle_rate;
    double sin_delta = std::sin(delta * radian);
    double cos_delta = std::cos(delta * radian);
    double sin_h = std::sin(h * radian);
    double cos_h = std::cos(h * radian);
    double sin_alt = p.sin_phi * sin_delta + p.cos_phi * cos_delta * cos_h;
    double cos_alt = std::sqrt(std::fmax(1e-12, 1.0 - sin_alt * sin_alt));
    double rate = -p.cos_phi * cos_delta * sin_h / cos_alt * h_rate;
    return {h, std::asin(sin_alt) / radian, rate, h_rate};
}

// The appendix's estimates for the model's UT day i, as instants: the transit first, from
// the right ascension and sidereal time alone; the sunrise and sunset only for a transit
// the day keeps, as each takes the trigonometry of its hour angle and altitude.
struct appendix_day {
    double day_start;
    double nu;
    double m0;      // the transit's fraction of the day
    double a, b;    // α's differences to the day before and from it to the day after
    double a_delta; // the same of δ
    double b_delta;
};

appendix_day appendix_day_of(const sun_model& model, int i, const place& p)
{
    const spa_instant& before = model.knots[i];
    const spa_instant& today = model.knots[i + 1];
    const spa_instant& after = model.knots[i + 2];
    appendix_day d;
    d.day_start = model.first_day + i * day_seconds;
    d.nu = today.nu;
    d.m0 = limit_fraction((today.alpha - p.longitude - d.nu) / 360.0);
    d.a = day_difference(today.alpha, before.alpha);
    d.b = day_difference(after.alpha, today.alpha);
    d.a_delta = today.delta - before.delta;
    d.b_delta = after.delta - today.delta;
    return d;
}

// The sun's local hour angle and declination at the fraction m of the appendix's day.
struct appendix_sun {
    double h;
    double delta;
};
appendix_sun appendix_sun_at(const appendix_day& d, const spa_instant& today, double m,
                             const place& p)
{
    double nu_k = d.nu + 360.985647 * m;
    double n = m + p.delta_t / day_seconds;
    double alpha_k = today.alpha + n * (d.a + d.b + (d.b - d.a) * n) / 2.0;
    double delta_k = today.delta + n * (d.a_delta + d.b_delta + (d.b_delta - d.a_delta) * n) / 2.0;
    return {limit_half_turn(nu_k + p.longitude - alpha_k), delta_k};
}

double appendix_transit(const appendix_day& d, const spa_instant& today, const place& p)
{
    appendix_sun s = appendix_sun_at(d, today, d.m0, p);
    return d.day_start + (d.m0 - s.h / 360.0) * day_seconds;
}

struct crossing_estimate {
    double sunrise;
    double sunset;
};

crossing_estimate appendix_crossings(const appendix_day& d, const spa_instant& today,
                                     const place& p)
{
    double cos_h0 = (std::sin(sunrise_altitude * radian) - p.sin_phi * today.sin_delta) /
                    (p.cos_phi * today.cos_delta);
    double h0 = std::fabs(cos_h0) <= 1.0 ? std::acos(cos_h0) / radian : 0.0;
    double m[2] = {limit_fraction(d.m0 - h0 / 360.0), limit_fraction(d.m0 + h0 / 360.0)};
    double at[2];
    for (int k = 0; k < 2; ++k) {
        appendix_sun s = appendix_sun_at(d, today, m[k], p);
        double alt = std::asin(p.sin_phi * std::sin(s.delta * radian) +
                               p.cos_phi * std::cos(s.delta * radian) * std::cos(s.h * radian)) /
                     radian;
        at[k] = m[k] + (alt - sunrise_altitude) / (360.0 * std::cos(s.delta * radian) * p.cos_phi *
                                                   std::sin(s.h * radian));
    }
    return {d.day_start + at[0] * day_seconds, d.day_start + at[1] * day_seconds};
}

// The instant nearest `guess` where the hour angle is `target` (0 for the upper transit,
// 180 for the lower): Newton on the hour angle.
double refine_culmination(double guess, double target, const sun_model& m, const place& p)
{
    double t = guess;
    for (int i = 0; i < 8; ++i) {
        sun_turn s = sun_turn_at(t, m, p);
        double off = limit_half_turn(s.hour_angle - target);
        t -= off / s.hour_angle_rate;
        if (std::fabs(off) < 1e-7)
            break;
    }
    return t;
}

// The instant in [lo, hi] where the altitude crosses h0', if the altitude at the two
// ends lies on either side of it: Newton steps from `guess`, kept inside the bracket, by
// bisection where a step would leave it.
bool refine_crossing(double lo, double hi, double guess, const sun_model& m, const place& p,
                     double& at)
{
    double f_lo = sun_height_at(lo, m, p).altitude - sunrise_altitude;
    double f_hi = sun_height_at(hi, m, p).altitude - sunrise_altitude;
    if ((f_lo < 0.0) == (f_hi < 0.0))
        return false;
    double t = guess > lo && guess < hi ? guess : (lo + hi) / 2.0;
    for (int i = 0; i < 60; ++i) {
        sun_height s = sun_height_at(t, m, p);
        double f = s.altitude - sunrise_altitude;
        if (std::fabs(f) < 1e-6 || hi - lo < 1e-3)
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

// Half a day and an hour: every transit whose rise or set can fall in the day lies
// within this of it, and the lower culminations around such a transit within twice it.
constexpr double reach = 13.0 * 3600.0;

} // namespace

sun_events sun_events_between(double begin, double end, double latitude, double longitude,
                              double delta_t, spa_knots* knots)
{
    place p{latitude, longitude, delta_t, std::sin(latitude * radian), std::cos(latitude * radian)};
    sun_model model = model_between(begin - 2.0 * reach, end + 2.0 * reach, knots);

    double altitude_at_begin = sun_height_at(begin, model, p).altitude;
    bool below_at_begin = altitude_at_begin < sunrise_altitude;
    std::optional<bool> end_below; // worked out only for a transit after the day
    auto below_at_end = [&] {
        if (!end_below)
            end_below = sun_height_at(end, model, p).altitude < sunrise_altitude;
        return *end_below;
    };

    // Each UT day's transit, estimated by the appendix from that day and refined; a
    // transit two UT days both lead to is taken once.
    sun_events events;
    std::vector<crossing> crossings;
    double last_transit = -1e300;
    for (int i = 0; i < model.days; ++i) {
        appendix_day d = appendix_day_of(model, i, p);
        const spa_instant& today = model.knots[i + 1];
        double t = refine_culmination(appendix_transit(d, today, p), 0.0, model, p);
        if (t - last_transit < day_seconds / 2.0 || t < begin - reach || t >= end + reach)
            continue;
        last_transit = t;
        if (!events.has_transit && t >= begin && t < end) {
            events.transit = t;
            events.has_transit = true;
        }
        // The rise lies between the lower culmination before the transit and the
        // transit, the set between the transit and the lower culmination after it. A
        // crossing whose bracket lies outside the day would be passed over below, so it
        // is not looked for: a rise before a transit before the day, a set after one
        // after it.
        // Between a culmination and the next the altitude crosses h0' at most once, so a
        // set after a transit before the day with the sun below h0' at the day's start
        // came before the day, and a rise before a transit after the day with the sun
        // still below at its end comes after it: neither is looked for.
        bool set_before_day = t < begin && below_at_begin;
        bool rise_after_day = t >= end && below_at_end();
        bool wants_rise = t >= begin && !rise_after_day;
        bool wants_set = t < end && !set_before_day;
        if (!wants_rise && !wants_set)
            continue;
        double at = 0.0;
        crossing_estimate e = appendix_crossings(d, today, p);
        if (wants_rise) {
            double lower_before = refine_culmination(t - day_seconds / 2.0, 180.0, model, p);
            if (lower_before < end &&
                refine_crossing(lower_before, t, estimate_within(e.sunrise, lower_before, t), model,
                                p, at))
                crossings.push_back({at, true});
        }
        if (wants_set) {
            double lower_after = refine_culmination(t + day_seconds / 2.0, 180.0, model, p);
            if (lower_after >= begin &&
                refine_crossing(t, lower_after, estimate_within(e.sunset, t, lower_after), model, p,
                                at))
                crossings.push_back({at, false});
        }
    }

    bool up = altitude_at_begin > sunrise_altitude;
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
