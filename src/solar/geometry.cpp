#include "solar/geometry.hpp"

#include "solar/sun.hpp"

#include "runtime/fixed_text.hpp"
#include "runtime/fp.hpp"
#include "runtime/intrinsics.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace solar {

namespace {

using runtime::checked_divide;
using runtime::intrinsic_acos;
using runtime::intrinsic_cos;
using runtime::intrinsic_sin;
using runtime::intrinsic_sqrt;
using runtime::intrinsic_tan;
using runtime::store_real4;

// One unit in the last place below the single value nearest to pi.
constexpr float pi_value = std::bit_cast<float>(0x40490FDAu);
constexpr float max_declination = 23.45f;

// Single values take part in the arithmetic widened to double.
double wide(float value) { return value; }

double square(double value) { return runtime::intrinsic_power(value, 2.0); }

// Arguments that are in range in exact arithmetic are held there against
// rounding; a NaN passes through to the function's own check.
double limit_to_unit(double value)
{
    if (value < -1.0)
        return -1.0;
    if (value > 1.0)
        return 1.0;
    return value;
}

double limit_to_non_negative(double value) { return value < 0.0 ? 0.0 : value; }

// A stored angle, widened, with its sine and cosine, each computed when a formula
// first asks for it and kept for the formulas after: the same argument gives the
// same bits, and the first call of each function still comes where the formulas
// first make it, so an argument out of range fails at the same call.
class angle {
public:
    explicit angle(double radians) : radians_(radians) {}
    // An angle whose sine and cosine were computed before, from the same radians.
    angle(double radians, double sine, double cosine)
        : radians_(radians), sine_(sine), cosine_(cosine), sine_known_(true), cosine_known_(true)
    {
    }

    double sin()
    {
        if (!sine_known_) {
            sine_ = intrinsic_sin(radians_);
            sine_known_ = true;
        }
        return sine_;
    }
    double cos()
    {
        if (!cosine_known_) {
            cosine_ = intrinsic_cos(radians_);
            cosine_known_ = true;
        }
        return cosine_;
    }

private:
    double radians_;
    double sine_ = 0.0;
    double cosine_ = 0.0;
    bool sine_known_ = false;
    bool cosine_known_ = false;
};

// The angles of the incidence and zenith formulas: the stored latitude, declination,
// slope and azimuth, and the hour angle times the stored deg_to_rad. Each intrinsic
// call is a statement of its own so that the functions run in the formula's
// left-to-right order.
struct angles {
    angle phi, delta, beta, gamma, omega;
};

// cos omega * cos phi * cos delta + sin phi * sin delta: the zenith angle's cosine.
double horizontal_cosine(angles& a)
{
    double sum = a.omega.cos();
    sum *= a.phi.cos();
    sum *= a.delta.cos();
    double second = a.phi.sin();
    second *= a.delta.sin();
    return sum + second;
}

// (sin omega)^2 * (cos delta)^2
double east_west_share(angles& a)
{
    double share = square(a.omega.sin());
    share *= square(a.delta.cos());
    return share;
}

double north_south_cosine(angles& a)
{
    double share = east_west_share(a);
    double bracket = square(horizontal_cosine(a));
    return intrinsic_sqrt(limit_to_non_negative(share + bracket));
}

double east_west_cosine(angles& a)
{
    double share = east_west_share(a);
    return intrinsic_sqrt(limit_to_non_negative(1.0 - share));
}

double fixed_surface_cosine(angles& a)
{
    double t1 = a.phi.sin();
    t1 *= a.delta.sin();
    t1 *= a.beta.cos();
    double t2 = a.gamma.cos();
    t2 *= a.phi.cos();
    t2 *= a.delta.sin();
    t2 *= a.beta.sin();
    double sum = t1 - t2;
    double t3 = a.omega.cos();
    t3 *= a.gamma.cos();
    t3 *= a.delta.cos();
    t3 *= a.phi.sin();
    t3 *= a.beta.sin();
    sum += t3;
    double t4 = a.omega.cos();
    t4 *= a.phi.cos();
    t4 *= a.delta.cos();
    t4 *= a.beta.cos();
    sum += t4;
    double t5 = a.omega.sin();
    t5 *= a.delta.cos();
    t5 *= a.gamma.sin();
    t5 *= a.beta.sin();
    return sum + t5;
}

double incidence_cosine(tracking code, angles& a)
{
    switch (code) {
    case tracking::ns:
        return north_south_cosine(a);
    case tracking::ew:
        return east_west_cosine(a);
    default:
        return fixed_surface_cosine(a);
    }
}

// deg_to_rad and the surface angles in radians: the slope through the unrounded
// quotient, the azimuth through the stored one.
void convert_surface(const input_set& input, results& r)
{
    double k = checked_divide(wide(pi_value), 180.0);
    r.deg_to_rad = store_real4(k);
    r.slope = store_real4(k * wide(input.slope_degrees));
    r.surface_azimuth = store_real4(wide(r.deg_to_rad) * wide(input.azimuth_degrees));
}

// The declination by Cooper's equation, or Spencer's series from the day alone.
void find_declination(const input_set& input, results& r)
{
    if (input.declination == declination_method::spencer) {
        r.declination = store_real4(spencer_declination(wide(input.day_number)));
        return;
    }
    double a = checked_divide(wide(input.day_number) + 284.0, 365.0);
    a = a * wide(r.deg_to_rad);
    a = a * 360.0;
    double d = wide(max_declination) * intrinsic_sin(a);
    r.declination = store_real4(d * wide(r.deg_to_rad));
}

// Sunset hour angle and day length. Polar day and night hold the arccosine's argument at -1 and 1.
void find_day_length(const input_set& input, results& r)
{
    double p = wide(input.latitude) * wide(r.deg_to_rad);
    r.latitude_rad = store_real4(p);
    double product = intrinsic_tan(p);
    product *= intrinsic_tan(wide(r.declination));
    double h = checked_divide(intrinsic_acos(limit_to_unit(-product)), wide(r.deg_to_rad));
    r.sunset_hour_angle = store_real4(h);
    r.day_length = runtime::real_to_integer(checked_divide(h * 2.0, 15.0));
}

// The hour angle: the difference is stored first, then its unrounded product over it.
void find_hour_angle(float solar_time, results& r)
{
    double difference = wide(solar_time) - 12.0;
    r.hour_angle = store_real4(difference);
    r.hour_angle = store_real4(difference * 15.0);
}

// The incidence and zenith angles and Rb from the angles of the row.
void find_incidence(tracking code, angles& a, results& r)
{
    // A tracker works out its own surface: here only the zenith, and the incidence and Rb
    // of a horizontal surface, which it replaces.
    if (code == tracking::track || code == tracking::dual) {
        r.zenith_angle = store_real4(intrinsic_acos(limit_to_unit(horizontal_cosine(a))));
        r.incidence_angle = r.zenith_angle;
        r.rb_ratio = 1.0f;
        r.accepted = true;
        return;
    }
    r.incidence_angle = store_real4(intrinsic_acos(limit_to_unit(incidence_cosine(code, a))));
    r.zenith_angle = store_real4(intrinsic_acos(limit_to_unit(horizontal_cosine(a))));
    double beam_on_surface = intrinsic_cos(wide(r.incidence_angle));
    double beam_on_horizontal = intrinsic_cos(wide(r.zenith_angle));
    r.rb_ratio = store_real4(checked_divide(beam_on_surface, beam_on_horizontal));
    r.accepted = true;
}

double hour_angle_radians(const results& r) { return wide(r.hour_angle) * wide(r.deg_to_rad); }

// The hour angle with its sine and cosine from one sincos call: glibc's sincos computes
// each by the same reduction and polynomials as its sin and cos, so the bits are theirs
// (the test of a year of rows holds the two ways together). An argument the intrinsic
// functions refuse is left to them.
angle hour_angle_of(double radians)
{
    constexpr double tloss_limit = 9223372036854775808.0; // 2^63, as the intrinsics check
    if (!(std::fabs(radians) < tloss_limit))
        return angle(radians);
    double sine = 0.0;
    double cosine = 0.0;
    ::sincos(radians, &sine, &cosine);
    return angle(radians, sine, cosine);
}

} // namespace

tracking classify_code(std::string_view code)
{
    if (runtime::same_fixed_text(code, "ns"))
        return tracking::ns;
    if (runtime::same_fixed_text(code, "ew"))
        return tracking::ew;
    if (runtime::same_fixed_text(code, "fix"))
        return tracking::fix;
    return tracking::unknown;
}

results compute(const input_set& input)
{
    results r;
    convert_surface(input, r);
    find_declination(input, r);
    find_day_length(input, r);
    find_hour_angle(input.solar_time, r);
    if (input.code == tracking::unknown)
        return r;

    angles a{angle(wide(r.latitude_rad)), angle(wide(r.declination)), angle(wide(r.slope)),
             angle(wide(r.surface_azimuth)), angle(hour_angle_radians(r))};
    find_incidence(input.code, a, r);
    return r;
}

day_geometry compute_day(const input_set& input)
{
    day_geometry day;
    day.input = input;
    results& r = day.base;
    convert_surface(input, r);
    find_declination(input, r);
    find_day_length(input, r);
    day.equation_of_time = equation_of_time(wide(input.day_number));
    if (input.code == tracking::unknown)
        return day;
    day.sin_phi = intrinsic_sin(wide(r.latitude_rad));
    day.cos_phi = intrinsic_cos(wide(r.latitude_rad));
    day.sin_delta = intrinsic_sin(wide(r.declination));
    day.cos_delta = intrinsic_cos(wide(r.declination));
    day.sin_beta = intrinsic_sin(wide(r.slope));
    day.cos_beta = intrinsic_cos(wide(r.slope));
    day.sin_gamma = intrinsic_sin(wide(r.surface_azimuth));
    day.cos_gamma = intrinsic_cos(wide(r.surface_azimuth));
    return day;
}

// The same formulas as compute(input), the day's angles with their sines and cosines
// known: a function gives the same bits for the same argument, so knowing them before
// changes no result (only the order of the calls, which matters for an argument out of
// range, and a table's arguments are all in range).
results compute(const day_geometry& day, float solar_time)
{
    results r = day.base;
    find_hour_angle(solar_time, r);
    if (day.input.code == tracking::unknown)
        return r;
    const results& b = day.base;
    angles a{angle(wide(b.latitude_rad), day.sin_phi, day.cos_phi),
             angle(wide(b.declination), day.sin_delta, day.cos_delta),
             angle(wide(b.slope), day.sin_beta, day.cos_beta),
             angle(wide(b.surface_azimuth), day.sin_gamma, day.cos_gamma),
             hour_angle_of(hour_angle_radians(r))};
    find_incidence(day.input.code, a, r);
    return r;
}

float display_degrees(float radians, float deg_to_rad)
{
    return store_real4(checked_divide(wide(radians), wide(deg_to_rad)));
}

} // namespace solar
