/*
 * Splits a global horizontal irradiance into beam and diffuse parts by two routes, both starting
 * from the kt that clearness() gives, capped at 1. erbs() turns kt into a diffuse share and leaves
 * the beam as the remainder; disc() works out the beam from kt and air mass and leaves the diffuse
 * as the remainder. No state is kept between calls.
 */
#include "irradiance/decompose.hpp"

#include "irradiance/sky.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace irradiance {

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;

// The floor of 0.065 keeps the cosine from taking the divisor to 0 or below near the horizon: at
// zenith 90, GHI 10 and dni_extra 1366 give 10 / 88.8, about 0.11.
double clearness(double ghi, double cos_zenith, double dni_extra)
{
    return ghi / (dni_extra * std::max(cos_zenith, 0.065));
}

double erbs_diffuse_fraction(double kt)
{
    if (kt <= 0.22)
        return 1.0 - 0.09 * kt;
    if (kt <= 0.80)
        return 0.9511 + kt * (-0.1604 + kt * (4.388 + kt * (-16.638 + kt * 12.336)));
    return 0.165;
}

struct disc_terms {
    double a, b, c;
};

disc_terms disc_coefficients(double kt)
{
    if (kt <= 0.6)
        return {0.512 + kt * (-1.56 + kt * (2.286 - 2.222 * kt)), 0.37 + 0.962 * kt,
                -0.28 + kt * (0.932 - 2.048 * kt)};
    return {-5.743 + kt * (21.77 + kt * (-27.49 + 11.56 * kt)),
            41.4 + kt * (-118.5 + kt * (66.05 + 31.9 * kt)),
            -47.01 + kt * (184.2 + kt * (-222.0 + 73.81 * kt))};
}

} // namespace

decomposition erbs(double ghi, double zenith, double day_of_year)
{
    double cos_zenith = std::cos(zenith * radians_per_degree);
    decomposition out;
    // Above 0.8 the fraction is flat, so the cap at 1 shows only in the kt reported.
    out.kt = std::min(clearness(ghi, cos_zenith, extraterrestrial_normal(day_of_year)), 1.0);
    out.dhi = erbs_diffuse_fraction(out.kt) * ghi;
    // At 87 degrees the cosine is only about 0.052, so the division magnifies any error in the
    // remainder some 19 times.
    if (zenith > 87.0)
        out.dhi = ghi;
    else
        out.dni = (ghi - out.dhi) / cos_zenith;
    return out;
}

decomposition disc(double ghi, double zenith, double day_of_year, double pressure_hpa)
{
    double cos_zenith = std::cos(zenith * radians_per_degree);
    double dni_extra = extraterrestrial_normal(day_of_year, 1370.0);
    decomposition out;
    out.kt = std::min(clearness(ghi, cos_zenith, dni_extra), 1.0);
    // Kasten's formula grows without bound towards 93.885 degrees; past it, the cap.
    out.air_mass = 12.0;
    // Past 93.885 the power of a negative base is NaN; the zenith test below fails first, so it
    // never reaches air_mass.
    double kasten = 1.0 / (cos_zenith + 0.15 * std::pow(93.885 - zenith, -1.253));
    if (zenith < 93.885 && kasten > 0.0)
        out.air_mass = std::min(kasten * pressure_hpa / 1013.25, 12.0);
    double am = out.air_mass;
    disc_terms t = disc_coefficients(out.kt);
    double kn = 0.866 + am * (-0.122 + am * (0.0121 + am * (-0.000653 + am * 0.000014))) -
                (t.a + t.b * std::exp(t.c * am));
    if (zenith <= 87.0)
        out.dni = std::max(kn * dni_extra, 0.0);
    out.dhi = ghi - out.dni * cos_zenith;
    return out;
}

} // namespace irradiance
