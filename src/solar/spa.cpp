// The steps of the Solar Position Algorithm in the paper's order, one function each,
// with the paper's names.
#include "solar/spa.hpp"

#include "solar/spa_terms.hpp"

#include <cmath>
#include <numbers>

namespace solar {

namespace {

constexpr double radian = std::numbers::pi / 180.0;
constexpr double seconds_per_day = 86400.0;
constexpr double unix_epoch_julian_day = 2440587.5;
constexpr double j2000 = 2451545.0;

double sin_deg(double degrees) { return std::sin(degrees * radian); }
double cos_deg(double degrees) { return std::cos(degrees * radian); }
double deg(double radians) { return radians / radian; }

// Into [0, 360).
double limit_degrees(double degrees)
{
    double limited = degrees - 360.0 * std::floor(degrees / 360.0);
    return limited >= 360.0 ? 0.0 : limited;
}

// Into [-180, 180).
double limit_half_turn(double degrees) { return limit_degrees(degrees + 180.0) - 180.0; }

// INT of the paper: truncation toward zero.
double int_part(double x) { return std::trunc(x); }

// Step 2.
double julian_ephemeris_day(double jd, double delta_t) { return jd + delta_t / seconds_per_day; }
double julian_century(double jd) { return (jd - j2000) / 36525.0; }
double julian_millennium(double jc) { return jc / 10.0; }

// Step 3: one series Lk, Bk or Rk, Σ A cos(B + C JME).
double series_sum(const term_series& series, double jme)
{
    double sum = 0.0;
    for (int i = 0; i < series.count; ++i) {
        const periodic_term& t = series.terms[i];
        sum += t.a * std::cos(t.b + t.c * jme);
    }
    return sum;
}

// Step 3: (X0 + X1 JME + X2 JME² + ...) / 1e8, Horner's way.
double series_polynomial(const term_series* series, int count, double jme)
{
    double sum = 0.0;
    for (int k = count - 1; k >= 0; --k)
        sum = sum * jme + series_sum(series[k], jme);
    return sum / 1e8;
}

// Step 3's L, not yet taken mod 360, so that it can be interpolated across a turn.
double earth_heliocentric_longitude_unlimited(double jme)
{
    return deg(series_polynomial(earth_l, earth_l_count, jme));
}
double earth_heliocentric_latitude(double jme)
{
    return deg(series_polynomial(earth_b, earth_b_count, jme));
}
double earth_radius_vector(double jme) { return series_polynomial(earth_r, earth_r_count, jme); }

// Step 4.
double geocentric_longitude(double l) { return limit_degrees(l + 180.0); }
double geocentric_latitude(double b) { return -b; }

// Step 5: the mean elongation of the moon from the sun X0, the mean anomalies of the sun
// X1 and the moon X2, the moon's argument of latitude X3 and the longitude of its
// ascending node X4, then Δψ and Δε.
struct nutation {
    double delta_psi;
    double delta_epsilon;
};

nutation nutation_in_longitude_and_obliquity(double jce)
{
    double x[5] = {
        297.85036 + jce * (445267.111480 + jce * (-0.0019142 + jce / 189474.0)),
        357.52772 + jce * (35999.050340 + jce * (-0.0001603 - jce / 300000.0)),
        134.96298 + jce * (477198.867398 + jce * (0.0086972 + jce / 56250.0)),
        93.27191 + jce * (483202.017538 + jce * (-0.0036825 + jce / 327270.0)),
        125.04452 + jce * (-1934.136261 + jce * (0.0020708 + jce / 450000.0)),
    };
    double sum_psi = 0.0;
    double sum_epsilon = 0.0;
    for (int i = 0; i < nutation_term_count; ++i) {
        const nutation_term& t = nutation_terms[i];
        double arg = 0.0;
        for (int j = 0; j < 5; ++j)
            arg += x[j] * t.y[j];
        sum_psi += (t.a + t.b * jce) * sin_deg(arg);
        sum_epsilon += (t.c + t.d * jce) * cos_deg(arg);
    }
    return {sum_psi / 36e6, sum_epsilon / 36e6};
}

// Step 6: the mean obliquity ε0 in arc seconds, U = JME / 10.
double mean_obliquity(double jme)
{
    static constexpr double c[] = {84381.448, -4680.93, -1.55, 1999.25, -51.38, -249.67,
                                   -39.05,    7.12,     27.87, 5.79,    2.45};
    double u = jme / 10.0;
    double sum = 0.0;
    for (int k = 10; k >= 0; --k)
        sum = sum * u + c[k];
    return sum;
}
double true_obliquity(double epsilon0, double delta_epsilon)
{
    return epsilon0 / 3600.0 + delta_epsilon;
}

// Step 7.
double aberration_correction(double r) { return -20.4898 / (3600.0 * r); }
double apparent_sun_longitude(double theta, double delta_psi, double delta_tau)
{
    return theta + delta_psi + delta_tau;
}

// Step 8: ν0, then ν.
double mean_sidereal_time(double jd, double jc)
{
    return limit_degrees(280.46061837 + 360.98564736629 * (jd - j2000) +
                         jc * jc * (0.000387933 - jc / 38710000.0));
}
double apparent_sidereal_time(double nu0, double delta_psi, double epsilon)
{
    return nu0 + delta_psi * cos_deg(epsilon);
}

// Step 9.
double geocentric_right_ascension(double lambda, double epsilon, double beta)
{
    double sin_lambda = sin_deg(lambda);
    return limit_degrees(
        deg(std::atan2(sin_lambda * cos_deg(epsilon) - std::tan(beta * radian) * sin_deg(epsilon),
                       cos_deg(lambda))));
}
double geocentric_declination(double lambda, double epsilon, double beta)
{
    return deg(std::asin(sin_deg(beta) * cos_deg(epsilon) +
                         cos_deg(beta) * sin_deg(epsilon) * sin_deg(lambda)));
}

// Step 15: the sun's mean longitude M, then E in minutes, brought into ±20 minutes.
double sun_mean_longitude(double jme)
{
    return limit_degrees(
        280.4664567 +
        jme * (360007.6982779 +
               jme * (0.03032028 +
                      jme * (1.0 / 49931.0 + jme * (-1.0 / 15300.0 + jme * (-1.0 / 2000000.0))))));
}
double equation_of_time(double m, double alpha, double delta_psi, double epsilon)
{
    double e = 4.0 * limit_degrees(m - 0.0057183 - alpha + delta_psi * cos_deg(epsilon));
    if (e > 20.0)
        e -= 1440.0;
    else if (e < -20.0)
        e += 1440.0;
    return e;
}

// The terms of steps 3, 5 and 6 that vary slowly with the instant: L (not yet limited),
// B, R, Δψ, Δε and ε0.
constexpr int slow_count = 6;
struct slow_terms {
    double v[slow_count];
};

slow_terms slow_terms_at(double jme)
{
    nutation n = nutation_in_longitude_and_obliquity(jme * 10.0);
    return {{earth_heliocentric_longitude_unlimited(jme), earth_heliocentric_latitude(jme),
             earth_radius_vector(jme), n.delta_psi, n.delta_epsilon, mean_obliquity(jme)}};
}

// Steps 1-2 of an instant.
spa_instant julian_days(double unix_seconds_utc, double delta_t)
{
    spa_instant s;
    s.jd = julian_day_of_unix_seconds(unix_seconds_utc);
    s.jde = julian_ephemeris_day(s.jd, delta_t);
    s.jc = julian_century(s.jd);
    s.jce = julian_century(s.jde);
    s.jme = julian_millennium(s.jce);
    return s;
}

// Steps 3-9 and 15 from the instant's Julian days and its slow terms.
void finish_instant(spa_instant& s, const slow_terms& slow)
{
    s.l = limit_degrees(slow.v[0]);
    s.b = slow.v[1];
    s.r = slow.v[2];
    s.theta = geocentric_longitude(s.l);
    s.beta = geocentric_latitude(s.b);
    s.delta_psi = slow.v[3];
    s.delta_epsilon = slow.v[4];
    s.epsilon = true_obliquity(slow.v[5], s.delta_epsilon);
    s.delta_tau = aberration_correction(s.r);
    s.lambda = apparent_sun_longitude(s.theta, s.delta_psi, s.delta_tau);
    s.nu = apparent_sidereal_time(mean_sidereal_time(s.jd, s.jc), s.delta_psi, s.epsilon);
    s.alpha = geocentric_right_ascension(s.lambda, s.epsilon, s.beta);
    s.delta = geocentric_declination(s.lambda, s.epsilon, s.beta);
    s.equation_of_time =
        equation_of_time(sun_mean_longitude(s.jme), s.alpha, s.delta_psi, s.epsilon);
    s.sin_delta = sin_deg(s.delta);
    s.cos_delta = cos_deg(s.delta);
    s.sin_xi = sin_deg(8.794 / (3600.0 * s.r));
}

// A walker's segment: knots half a segment apart. Over 3 hours the fastest slow term
// that matters, the moon's 13.7-day nutation (0.23", 6e-5 degree), changes so little
// that a parabola through three knots stays within 1e-9 degree of it; the Earth's
// series (its fastest term the 29.5-day lunar one of 3e-5 rad) within less.
constexpr double segment_seconds = 6.0 * 3600.0;
// From this step on, the walker evaluates every instant in full: its rows are too
// sparse for knots to save work.
constexpr double fine_step_limit = segment_seconds / 8.0;

double jme_of(double unix_seconds, double delta_t)
{
    return julian_millennium(
        julian_century(julian_ephemeris_day(julian_day_of_unix_seconds(unix_seconds), delta_t)));
}

void place_knots(spa_instants& walk, double begin, bool continues)
{
    if (continues) {
        for (int k = 0; k < slow_count; ++k)
            walk.knots[0][k] = walk.knots[2][k];
    } else {
        slow_terms s = slow_terms_at(jme_of(begin, walk.delta_t));
        for (int k = 0; k < slow_count; ++k)
            walk.knots[0][k] = s.v[k];
    }
    for (int n = 1; n <= 2; ++n) {
        slow_terms s = slow_terms_at(jme_of(begin + n * segment_seconds / 2.0, walk.delta_t));
        for (int k = 0; k < slow_count; ++k)
            walk.knots[n][k] = s.v[k];
    }
    walk.segment_begin = begin;
    walk.segment_end = begin + segment_seconds;
}

} // namespace

double julian_day(int year, int month, double day)
{
    bool gregorian = year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day >= 15)));
    double y = year;
    double m = month;
    if (month < 3) {
        y -= 1;
        m += 12;
    }
    double b = 0.0;
    if (gregorian) {
        double a = int_part(y / 100.0);
        b = 2.0 - a + int_part(a / 4.0);
    }
    return int_part(365.25 * (y + 4716.0)) + int_part(30.6001 * (m + 1.0)) + day + b - 1524.5;
}

double unix_seconds_of_julian_day(double jd)
{
    return (jd - unix_epoch_julian_day) * seconds_per_day;
}
double julian_day_of_unix_seconds(double unix_seconds)
{
    return unix_seconds / seconds_per_day + unix_epoch_julian_day;
}

spa_instant spa_instant_at(double unix_seconds_utc, double delta_t)
{
    spa_instant s = julian_days(unix_seconds_utc, delta_t);
    finish_instant(s, slow_terms_at(s.jme));
    return s;
}

spa_instants spa_instants_over(double first, double step, long long count, double delta_t)
{
    spa_instants walk;
    walk.first = first;
    walk.step = step;
    walk.count = count;
    walk.delta_t = delta_t;
    return walk;
}

bool next_instant(spa_instants& walk, spa_instant& out)
{
    if (walk.index >= walk.count)
        return false;
    double t = walk.first + static_cast<double>(walk.index) * walk.step;
    ++walk.index;
    out = julian_days(t, walk.delta_t);
    if (walk.step >= fine_step_limit) {
        finish_instant(out, slow_terms_at(out.jme));
        return true;
    }
    // The slow terms from the parabola through the segment's three knots (Newton's
    // forward differences), exact to 1e-9 degree as the segment's length says.
    if (t < walk.segment_begin || t >= walk.segment_end) {
        bool continues = t >= walk.segment_end && t < walk.segment_end + segment_seconds &&
                         walk.segment_end > walk.segment_begin;
        place_knots(walk, continues ? walk.segment_end : t, continues);
    }
    double s = (t - walk.segment_begin) / (segment_seconds / 2.0);
    slow_terms slow;
    for (int k = 0; k < slow_count; ++k) {
        double f0 = walk.knots[0][k];
        double d1 = walk.knots[1][k] - f0;
        double d2 = walk.knots[2][k] - 2.0 * walk.knots[1][k] + f0;
        slow.v[k] = f0 + s * (d1 + 0.5 * (s - 1.0) * d2);
    }
    finish_instant(out, slow);
    return true;
}

spa_site_terms prepare_site(const spa_site& site)
{
    spa_site_terms t;
    t.latitude = site.latitude;
    t.longitude = site.longitude;
    t.sin_phi = sin_deg(site.latitude);
    t.cos_phi = cos_deg(site.latitude);
    // Step 11: the reduced latitude u and the site's place x, y.
    t.u = std::atan(0.99664719 * std::tan(site.latitude * radian));
    t.x = std::cos(t.u) + site.elevation / 6378140.0 * t.cos_phi;
    t.y = 0.99664719 * std::sin(t.u) + site.elevation / 6378140.0 * t.sin_phi;
    t.refraction_scale =
        site.refraction ? site.pressure / 1010.0 * (283.0 / (273.0 + site.temperature)) : 0.0;
    return t;
}

namespace {

// Step 10.
double observer_local_hour_angle(double nu, double sigma, double alpha)
{
    return limit_degrees(nu + sigma - alpha);
}

// Step 11: the parallax in right ascension Δα, then δ' and H'.
struct topocentric {
    double delta_alpha;
    double delta_prime;
    double h_prime;
};

topocentric topocentric_sun(const spa_instant& s, const spa_site_terms& site, double h)
{
    double sin_h = sin_deg(h);
    double cos_h = cos_deg(h);
    double denominator = s.cos_delta - site.x * s.sin_xi * cos_h;
    double delta_alpha = std::atan2(-site.x * s.sin_xi * sin_h, denominator);
    double delta_prime =
        std::atan2((s.sin_delta - site.y * s.sin_xi) * std::cos(delta_alpha), denominator);
    return {deg(delta_alpha), deg(delta_prime), h - deg(delta_alpha)};
}

// Step 12: e0, and the refraction Δe where the sun's upper limb is above the refracted
// horizon (e0 at least -(0.26667 + 0.5667)).
double topocentric_elevation(const spa_site_terms& site, double delta_prime, double h_prime)
{
    return deg(std::asin(site.sin_phi * sin_deg(delta_prime) +
                         site.cos_phi * cos_deg(delta_prime) * cos_deg(h_prime)));
}
double refraction_correction(const spa_site_terms& site, double e0)
{
    if (site.refraction_scale == 0.0 || e0 < -(0.26667 + 0.5667))
        return 0.0;
    return site.refraction_scale * 1.02 / (60.0 * std::tan((e0 + 10.3 / (e0 + 5.11)) * radian));
}

// Step 13: Γ, from south, westward.
double topocentric_astronomers_azimuth(const spa_site_terms& site, double delta_prime,
                                       double h_prime)
{
    return limit_degrees(
        deg(std::atan2(sin_deg(h_prime), cos_deg(h_prime) * site.sin_phi -
                                             std::tan(delta_prime * radian) * site.cos_phi)));
}

} // namespace

spa_sun spa_sun_at(const spa_instant& instant, const spa_site_terms& site)
{
    spa_sun sun;
    double h = observer_local_hour_angle(instant.nu, site.longitude, instant.alpha);
    topocentric t = topocentric_sun(instant, site, h);
    sun.delta_prime = t.delta_prime;
    sun.h_prime = limit_half_turn(t.h_prime);
    sun.alpha_prime = limit_degrees(instant.alpha + t.delta_alpha);
    sun.e0 = topocentric_elevation(site, t.delta_prime, t.h_prime);
    sun.e = sun.e0 + refraction_correction(site, sun.e0);
    sun.true_zenith = 90.0 - sun.e0;
    sun.zenith = 90.0 - sun.e;
    sun.azimuth_from_south = topocentric_astronomers_azimuth(site, t.delta_prime, t.h_prime);
    sun.azimuth = limit_degrees(sun.azimuth_from_south + 180.0);
    sun.equation_of_time = instant.equation_of_time;
    sun.declination = instant.delta;
    return sun;
}

double spa_incidence(const spa_sun& sun, double slope, double surface_azimuth_from_south)
{
    double cos_i = cos_deg(sun.zenith) * cos_deg(slope) +
                   sin_deg(slope) * sin_deg(sun.zenith) *
                       cos_deg(sun.azimuth_from_south - surface_azimuth_from_south);
    return deg(std::acos(std::fmax(-1.0, std::fmin(1.0, cos_i))));
}

} // namespace solar
