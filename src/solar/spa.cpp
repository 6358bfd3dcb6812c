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

// cos x for the series' arguments (|x| below 1e6 radians over -2000..6000): x less the
// nearest multiple k of π/2 (π/2 in two parts, the first with its low 33 bits zero, so
// that k times it is exact), then the Taylor polynomial of cos or sin on [-π/4, π/4]
// to the term that falls below 1e-17. Within 1.2e-16 of std::cos over that range (checked
// at 10 million arguments), with no call and no slow path for large arguments.
double series_cos(double x)
{
    constexpr double half_pi_high = 1.57079632673412561417e+00;
    constexpr double half_pi_low = 6.07710050650619224932e-11;
    // Adding and taking away 1.5 2^52 rounds to the nearest integer (|x 2/π| < 2^51).
    constexpr double round_to_integer = 6755399441055744.0;
    double k = (x * (2.0 / std::numbers::pi) + round_to_integer) - round_to_integer;
    double r = (x - k * half_pi_high) - k * half_pi_low;
    double r2 = r * r;
    long quadrant = static_cast<long>(k) & 3;
    double value;
    if (quadrant % 2 == 0) {
        // cos r = Σ (-1)^n r^2n / (2n)!, n to 8.
        value =
            1.0 + r2 * (-1.0 / 2 +
                        r2 * (1.0 / 24 +
                              r2 * (-1.0 / 720 +
                                    r2 * (1.0 / 40320 +
                                          r2 * (-1.0 / 3628800 +
                                                r2 * (1.0 / 479001600 +
                                                      r2 * (-1.0 / 87178291200.0 +
                                                            r2 * (1.0 / 20922789888000.0))))))));
    } else {
        // sin r = Σ (-1)^n r^(2n+1) / (2n+1)!, n to 8.
        value =
            r *
            (1.0 + r2 * (-1.0 / 6 +
                         r2 * (1.0 / 120 +
                               r2 * (-1.0 / 5040 +
                                     r2 * (1.0 / 362880 +
                                           r2 * (-1.0 / 39916800 +
                                                 r2 * (1.0 / 6227020800.0 +
                                                       r2 * (-1.0 / 1307674368000.0 +
                                                             r2 * (1.0 / 355687428096000.0)))))))));
    }
    // cos(r + k π/2) is cos r, -sin r, -cos r, sin r by the quadrant.
    return quadrant == 0 || quadrant == 3 ? value : -value;
}

// Step 3: one series Lk, Bk or Rk, Σ A cos(B + C JME).
double series_sum(const term_series& series, double jme)
{
    double sum = 0.0;
    for (int i = 0; i < series.count; ++i) {
        const periodic_term& t = series.terms[i];
        sum += t.a * series_cos(t.b + t.c * jme);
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

// An angle by its cosine and sine; times adds two angles.
struct turn {
    double cos;
    double sin;
};
turn times(turn a, turn b)
{
    return {a.cos * b.cos - a.sin * b.sin, a.sin * b.cos + a.cos * b.sin};
}

nutation nutation_in_longitude_and_obliquity(double jce)
{
    double x[5] = {
        297.85036 + jce * (445267.111480 + jce * (-0.0019142 + jce / 189474.0)),
        357.52772 + jce * (35999.050340 + jce * (-0.0001603 - jce / 300000.0)),
        134.96298 + jce * (477198.867398 + jce * (0.0086972 + jce / 56250.0)),
        93.27191 + jce * (483202.017538 + jce * (-0.0036825 + jce / 327270.0)),
        125.04452 + jce * (-1934.136261 + jce * (0.0020708 + jce / 450000.0)),
    };
    // sin and cos of arg = Σj Xj Yij by angle addition, from the turns
    // exp(i k Xj), k = -3..3 (the table's Yij lie within that): the same angle as the
    // sum, to the rounding of a few products, for five sincos instead of 63.
    constexpr int reach = 3;
    turn powers[5][2 * reach + 1];
    for (int j = 0; j < 5; ++j) {
        turn unit{cos_deg(x[j]), sin_deg(x[j])};
        powers[j][reach] = {1.0, 0.0};
        for (int k = 1; k <= reach; ++k) {
            powers[j][reach + k] = times(powers[j][reach + k - 1], unit);
            powers[j][reach - k] = {powers[j][reach + k].cos, -powers[j][reach + k].sin};
        }
    }
    double sum_psi = 0.0;
    double sum_epsilon = 0.0;
    for (int i = 0; i < nutation_term_count; ++i) {
        const nutation_term& t = nutation_terms[i];
        turn arg = powers[0][reach + t.y[0]];
        for (int j = 1; j < 5; ++j)
            if (t.y[j] != 0)
                arg = times(arg, powers[j][reach + t.y[j]]);
        sum_psi += (t.a + t.b * jce) * arg.sin;
        sum_epsilon += (t.c + t.d * jce) * arg.cos;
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
double apparent_sidereal_time(double nu0, double delta_psi, turn epsilon)
{
    return nu0 + delta_psi * epsilon.cos;
}

// Step 9, from the sines and cosines of λ and ε.
double geocentric_right_ascension(turn lambda, turn epsilon, double beta)
{
    return limit_degrees(deg(
        std::atan2(lambda.sin * epsilon.cos - std::tan(beta * radian) * epsilon.sin, lambda.cos)));
}
double geocentric_declination(turn lambda, turn epsilon, double beta)
{
    return deg(std::asin(sin_deg(beta) * epsilon.cos + cos_deg(beta) * epsilon.sin * lambda.sin));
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
double equation_of_time(double m, double alpha, double delta_psi, turn epsilon)
{
    double e = 4.0 * limit_degrees(m - 0.0057183 - alpha + delta_psi * epsilon.cos);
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
void julian_days(spa_instant& s, double unix_seconds_utc, double delta_t)
{
    s.jd = julian_day_of_unix_seconds(unix_seconds_utc);
    s.jde = julian_ephemeris_day(s.jd, delta_t);
    s.jc = julian_century(s.jd);
    s.jce = julian_century(s.jde);
    s.jme = julian_millennium(s.jce);
}

// Step 11's sin ξ, the equatorial horizontal parallax 8.794" / R: ξ below 5e-5 radian,
// where sin ξ = ξ - ξ³/6 leaves out less than ξ⁵/120, 3e-24.
double sine_of_parallax(double r)
{
    double xi = 8.794 / 3600.0 * radian / r;
    return xi * (1.0 - xi * xi / 6.0);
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
    turn epsilon{cos_deg(s.epsilon), sin_deg(s.epsilon)};
    turn lambda{cos_deg(s.lambda), sin_deg(s.lambda)};
    s.nu = apparent_sidereal_time(mean_sidereal_time(s.jd, s.jc), s.delta_psi, epsilon);
    s.alpha = geocentric_right_ascension(lambda, epsilon, s.beta);
    s.delta = geocentric_declination(lambda, epsilon, s.beta);
    s.equation_of_time = equation_of_time(sun_mean_longitude(s.jme), s.alpha, s.delta_psi, epsilon);
    s.sin_delta = sin_deg(s.delta);
    s.cos_delta = cos_deg(s.delta);
    s.sin_xi = sine_of_parallax(s.r);
}

// The lattice of knots, in seconds of TT, one at each 0 h TT. The polynomial through the
// eight knots around an instant follows the slow terms and the sun to within 2.5e-9
// degree in this century and 5.3e-9 at the ends of -2000..6000 (the moon's 13.7-day
// nutation and its kin are the fastest terms that matter): far inside the 1e-6 degree the
// rows are held to, below the last digit of the single-precision columns but rarely,
// for one full evaluation a day. Six knots a day apart miss by 1.7e-8; eight half a day
// apart cost twice the evaluations for no digit a column shows.
constexpr double knot_spacing = 86400.0;
constexpr int knot_values = 12;
static_assert(knot_values == sizeof(spa_knot::v) / sizeof(double));

// What a knot keeps: what finish_instant works out, less the sidereal time's mean part,
// which turns with UT. The right ascension as its difference from θ (L + 180, not yet
// limited, so that it is smooth across a turn).
enum knot_value {
    knot_l,
    knot_b,
    knot_r,
    knot_delta_psi,
    knot_delta_epsilon,
    knot_epsilon0,
    knot_alpha_from_theta,
    knot_delta,
    knot_sin_delta,
    knot_cos_delta,
    knot_equation_of_time,
    knot_nutation_share, // Δψ cos ε, of ν
};

spa_knot knot_at(long long index)
{
    spa_knot knot;
    knot.index = index;
    spa_instant s;
    julian_days(s, static_cast<double>(index) * knot_spacing, 0.0);
    slow_terms slow = slow_terms_at(s.jme);
    finish_instant(s, slow);
    for (int k = 0; k < slow_count; ++k)
        knot.v[k] = slow.v[k];
    knot.v[knot_alpha_from_theta] = std::remainder(s.alpha - (slow.v[0] + 180.0), 360.0);
    knot.v[knot_delta] = s.delta;
    knot.v[knot_sin_delta] = s.sin_delta;
    knot.v[knot_cos_delta] = s.cos_delta;
    knot.v[knot_equation_of_time] = s.equation_of_time;
    knot.v[knot_nutation_share] = s.delta_psi * cos_deg(s.epsilon);
    return knot;
}

// The kept knot of `index`, worked out into its slot (one slot per index modulo the
// table's size) unless it is there.
const spa_knot& kept_knot(spa_knots& knots, long long index)
{
    if (knots.kept.empty())
        knots.kept.resize(knots.most_kept);
    spa_knot& slot = knots.kept[static_cast<unsigned long long>(index) & (knots.most_kept - 1)];
    if (slot.index != index)
        slot = knot_at(index);
    return slot;
}

// The polynomial through the knots at u = -3..4 as the sum of Lagrange's basis
// polynomials, each Π (u - m) / (n - m) over the knots m other than n, by the powers of u:
// basis[n][j] is the coefficient of u^j in the one of knot n.
constexpr int knots_around = spa_knots::around;
constexpr int first_around = 1 - knots_around / 2; // the first knot's u
struct lagrange_basis {
    double c[knots_around][knots_around];
};
constexpr lagrange_basis basis_of_knots()
{
    lagrange_basis b{};
    for (int n = 0; n < knots_around; ++n) {
        double p[knots_around] = {1.0};
        double denominator = 1.0;
        for (int m = 0; m < knots_around; ++m) {
            if (m == n)
                continue;
            // p times (u - x_m), x_m = m + first_around.
            for (int j = knots_around - 1; j >= 0; --j)
                p[j] = (j > 0 ? p[j - 1] : 0.0) - (m + first_around) * p[j];
            denominator *= n - m;
        }
        for (int j = 0; j < knots_around; ++j)
            b.c[n][j] = p[j] / denominator;
    }
    return b;
}
constexpr lagrange_basis basis = basis_of_knots();

// The polynomials of the lattice interval from knot `below` to the next, in the knots'
// slot for it: each value as its knot's at u = 0, then the coefficients of u, u^2, ...
// from the differences of the knots around from that one (so that L, not limited,
// 1.4 million degrees by the year -2000, brings no rounding of its size). At u = 0 the
// value is the knot's own.
void prepare_interval(spa_knots& knots, long long below)
{
    const spa_knot* at[knots_around];
    for (int n = 0; n < knots_around; ++n)
        at[n] = &kept_knot(knots, below + first_around + n);
    for (int k = 0; k < knot_values; ++k) {
        double base = at[-first_around]->v[k];
        knots.polynomial[0][k] = base;
        for (int j = 1; j < knots_around; ++j) {
            double c = 0.0;
            for (int n = 0; n < knots_around; ++n)
                c += basis.c[n][j] * (at[n]->v[k] - base);
            knots.polynomial[j][k] = c;
        }
    }
    knots.interval = below;
}

// Steps 3-9 and 15 from the slow terms `v` of an instant (a knot's, or between them).
inline void finish_from_knots(spa_instant& s, const double* v)
{
    s.l = limit_degrees(v[knot_l]);
    s.b = v[knot_b];
    s.r = v[knot_r];
    s.theta = geocentric_longitude(s.l);
    s.beta = geocentric_latitude(s.b);
    s.delta_psi = v[knot_delta_psi];
    s.delta_epsilon = v[knot_delta_epsilon];
    s.epsilon = true_obliquity(v[knot_epsilon0], s.delta_epsilon);
    s.delta_tau = aberration_correction(s.r);
    s.lambda = apparent_sun_longitude(s.theta, s.delta_psi, s.delta_tau);
    s.nu = mean_sidereal_time(s.jd, s.jc) + v[knot_nutation_share];
    s.alpha = limit_degrees(v[knot_l] + 180.0 + v[knot_alpha_from_theta]);
    s.delta = v[knot_delta];
    s.equation_of_time = v[knot_equation_of_time];
    s.sin_delta = v[knot_sin_delta];
    s.cos_delta = v[knot_cos_delta];
    s.sin_xi = sine_of_parallax(s.r);
}

void interpolate_instant(spa_instant& s, double unix_seconds_tt, spa_knots& knots)
{
    double position = unix_seconds_tt / knot_spacing;
    double below = std::floor(position);
    double u = position - below;
    if (knots.interval != static_cast<long long>(below))
        prepare_interval(knots, static_cast<long long>(below));
    // Horner's way, two terms side by side, which the compiler pairs into vector
    // operations (each lane the same multiplications and additions, so the same values).
    static_assert(knot_values % 2 == 0);
    double v[knot_values];
    for (int k = 0; k < knot_values; k += 2) {
        double a = knots.polynomial[knots_around - 1][k];
        double b = knots.polynomial[knots_around - 1][k + 1];
        for (int j = knots_around - 2; j >= 0; --j) {
            a = a * u + knots.polynomial[j][k];
            b = b * u + knots.polynomial[j][k + 1];
        }
        v[k] = a;
        v[k + 1] = b;
    }
    finish_from_knots(s, v);
}

// Every field of `s`, in place (a walker's instant is the caller's).
void instant_into(spa_instant& s, double unix_seconds_utc, double delta_t, spa_knots* knots)
{
    julian_days(s, unix_seconds_utc, delta_t);
    if (knots)
        interpolate_instant(s, unix_seconds_utc + delta_t, *knots);
    else
        finish_instant(s, slow_terms_at(s.jme));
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

spa_instant spa_instant_at(double unix_seconds_utc, double delta_t, spa_knots* knots)
{
    spa_instant s;
    double position = (unix_seconds_utc + delta_t) / knot_spacing;
    if (knots && position == std::floor(position) &&
        knots->interval != static_cast<long long>(position)) {
        // A knot's own instant (the UT midnights of the days' events, ΔT 0): the
        // polynomial there is the knot's terms, as p[0] + 0 (...) is p[0], so they are
        // taken without the knots around.
        julian_days(s, unix_seconds_utc, delta_t);
        finish_from_knots(s, kept_knot(*knots, static_cast<long long>(position)).v);
        return s;
    }
    instant_into(s, unix_seconds_utc, delta_t, knots);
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
    // Instants further apart than half the knots' spacing would each work out knots of
    // their own, dearer than the full algorithm.
    bool sparse = walk.step > knot_spacing / 2.0;
    instant_into(out, t, walk.delta_t, sparse ? nullptr : &walk.knots);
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

// Step 11: the parallax in right ascension Δα, then δ' and H', each with its cosine and
// sine, which steps 12 and 13 take.
struct topocentric {
    double delta_alpha;
    double delta_prime;
    double h_prime;
    turn delta_prime_turn;
    turn h_prime_turn;
    double tan_delta_prime;
};

topocentric topocentric_sun(const spa_instant& s, const spa_site_terms& site, double h)
{
    turn hour{cos_deg(h), sin_deg(h)};
    double numerator = -site.x * s.sin_xi * hour.sin;
    double denominator = s.cos_delta - site.x * s.sin_xi * hour.cos;
    // Δα = atan2(numerator, denominator): the denominator is near cos δ (above 0.9), the
    // ratio z below 5e-5, where atan z = z - z³/3 + z⁵/5 leaves out less than z⁷/7,
    // below 1e-30 radian.
    double z = numerator / denominator;
    double z2 = z * z;
    double delta_alpha = z * (1.0 + z2 * (-1.0 / 3.0 + z2 / 5.0));
    double alpha_hypotenuse = std::sqrt(numerator * numerator + denominator * denominator);
    turn parallax{denominator / alpha_hypotenuse, numerator / alpha_hypotenuse};
    double delta_numerator = (s.sin_delta - site.y * s.sin_xi) * parallax.cos;
    double delta_hypotenuse =
        std::sqrt(delta_numerator * delta_numerator + denominator * denominator);
    topocentric t;
    t.delta_alpha = deg(delta_alpha);
    t.tan_delta_prime = delta_numerator / denominator;
    // δ' = atan2(delta_numerator, denominator) as δ and the parallax's small angle: the
    // denominator is positive, so δ' = atan tan δ', and δ' - δ, below 3e-3 degree, is
    // atan w, w = (tan δ' - tan δ) / (1 + tan δ' tan δ) below 5e-5, where
    // w - w³/3 leaves out less than w⁵/5, below 1e-21 radian.
    double tan_delta = s.sin_delta / s.cos_delta;
    double w = (t.tan_delta_prime - tan_delta) / (1.0 + t.tan_delta_prime * tan_delta);
    t.delta_prime = s.delta + deg(w * (1.0 - w * w / 3.0));
    t.h_prime = h - t.delta_alpha;
    t.delta_prime_turn = {denominator / delta_hypotenuse, delta_numerator / delta_hypotenuse};
    // H' = H - Δα by the difference of the two angles.
    t.h_prime_turn = {hour.cos * parallax.cos + hour.sin * parallax.sin,
                      hour.sin * parallax.cos - hour.cos * parallax.sin};
    return t;
}

// Step 12: e0, and the refraction Δe where the sun's upper limb is above the refracted
// horizon (e0 at least -(0.26667 + 0.5667)).
double topocentric_elevation(const spa_site_terms& site, const topocentric& t)
{
    return deg(std::asin(site.sin_phi * t.delta_prime_turn.sin +
                         site.cos_phi * t.delta_prime_turn.cos * t.h_prime_turn.cos));
}
double refraction_correction(const spa_site_terms& site, double e0)
{
    if (site.refraction_scale == 0.0 || e0 < -(0.26667 + 0.5667))
        return 0.0;
    return site.refraction_scale * 1.02 / (60.0 * std::tan((e0 + 10.3 / (e0 + 5.11)) * radian));
}

// Step 13: Γ, from south, westward.
double topocentric_astronomers_azimuth(const spa_site_terms& site, const topocentric& t)
{
    return limit_degrees(deg(std::atan2(t.h_prime_turn.sin, t.h_prime_turn.cos * site.sin_phi -
                                                                t.tan_delta_prime * site.cos_phi)));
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
    sun.e0 = topocentric_elevation(site, t);
    sun.e = sun.e0 + refraction_correction(site, sun.e0);
    sun.true_zenith = 90.0 - sun.e0;
    sun.zenith = 90.0 - sun.e;
    sun.azimuth_from_south = topocentric_astronomers_azimuth(site, t);
    sun.azimuth = limit_degrees(sun.azimuth_from_south + 180.0);
    sun.equation_of_time = instant.equation_of_time;
    sun.declination = instant.delta;
    return sun;
}

double spa_incidence(const spa_sun& sun, double slope, double surface_azimuth_from_south)
{
    // On a level surface cos ω is exactly 1 and sin ω exactly ±0, so that the sum is
    // exactly cos z: the same bits without the surface's three sines and cosines.
    double cos_i = slope == 0.0
                       ? cos_deg(sun.zenith)
                       : cos_deg(sun.zenith) * cos_deg(slope) +
                             sin_deg(slope) * sin_deg(sun.zenith) *
                                 cos_deg(sun.azimuth_from_south - surface_azimuth_from_south);
    return deg(std::acos(std::fmax(-1.0, std::fmin(1.0, cos_i))));
}

} // namespace solar
