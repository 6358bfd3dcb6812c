/*
 * Turns horizontal irradiance into beam, sky and ground light on a tilted surface.
 * plane_of_array() works out the ground and beam parts itself and sends the sky part through
 * sky_diffuse() to the chosen model, whose three-part result it copies and sums. The caller fills
 * poa_inputs beforehand, including dni_extra and, for Perez, air_mass, which the other two public
 * functions supply. The models divide by some of those inputs without testing them, relying on the
 * checks in plane_of_array() and on a nonzero dni_extra.
 */
#include "irradiance/sky.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace irradiance {

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;

// Perez, Ineichen, Seals, Michalsky and Stewart (1990), the all-sites composite: the
// upper sky-clearness edge of each bin (the last open) and F1's and F2's coefficients.
struct perez_bin {
    double epsilon_high;
    double f11, f12, f13, f21, f22, f23;
};

constexpr std::array<perez_bin, 8> perez_bins{{
    {1.065, -0.008, 0.588, -0.062, -0.060, 0.072, -0.022},
    {1.230, 0.130, 0.683, -0.151, -0.019, 0.066, -0.029},
    {1.500, 0.330, 0.487, -0.221, 0.055, -0.064, -0.026},
    {1.950, 0.568, 0.187, -0.295, 0.109, -0.152, -0.014},
    {2.800, 0.873, -0.392, -0.362, 0.226, -0.462, 0.001},
    {4.500, 1.132, -1.237, -0.412, 0.288, -0.823, 0.056},
    {6.200, 1.060, -1.600, -0.359, 0.264, -1.127, 0.131},
    {HUGE_VAL, 0.678, -0.327, -0.250, 0.156, -1.377, 0.251},
}};

// Bins exclude their upper edge: 1.3 passes 1.065 and 1.230 and stops at the third, while exactly
// 1.065 already belongs to the second. The size test makes the last bin the fallback, and a NaN
// fails the comparison and lands in the first.
const perez_bin& perez_bin_of(double epsilon)
{
    std::size_t i = 0;
    while (i + 1 < perez_bins.size() && epsilon >= perez_bins[i].epsilon_high)
        ++i;
    return perez_bins[i];
}

struct sky_parts {
    double isotropic = 0.0, circumsolar = 0.0, horizon = 0.0;
};

// (1 + cos tilt) / 2: the share of the sky dome a surface sees.
double view_of_sky(const poa_inputs& in)
{
    return (1.0 + std::cos(in.tilt * radians_per_degree)) / 2.0;
}

double beam_ratio(const poa_inputs& in)
{
    double cos_zenith = std::cos(in.apparent_zenith * radians_per_degree);
    // The floor is about the cosine of 89 degrees, which holds the ratio to some 57 as the sun
    // nears the horizon.
    return std::max(in.cos_incidence, 0.0) / std::max(cos_zenith, 0.01745);
}

sky_parts hay_davies(const poa_inputs& in)
{
    // This is the share of DHI moved to the circumsolar part: DNI 683 against 1366 outside the
    // atmosphere gives 0.5, half to each side.
    double anisotropy = in.dni / in.dni_extra;
    return {in.dhi * (1.0 - anisotropy) * view_of_sky(in), in.dhi * anisotropy * beam_ratio(in),
            0.0};
}

sky_parts hdkr(const poa_inputs& in)
{
    sky_parts parts = hay_davies(in);
    double cos_zenith = std::cos(in.apparent_zenith * radians_per_degree);
    double f = in.ghi > 0.0 ? std::sqrt(std::max(in.dni * cos_zenith, 0.0) / in.ghi) : 0.0;
    double half_tilt_sine = std::sin(in.tilt * radians_per_degree / 2.0);
    // Added on top of the Hay-Davies parts rather than taken from them, so the total can only rise
    // while the isotropic part is not negative.
    parts.horizon = parts.isotropic * f * half_tilt_sine * half_tilt_sine * half_tilt_sine;
    return parts;
}

sky_parts perez(const poa_inputs& in)
{
    constexpr double kappa = 1.041;
    double z = in.apparent_zenith * radians_per_degree;
    double kz3 = kappa * z * z * z;
    // Needs DHI above 0, which plane_of_array() checks. With the sun overhead kz3 is 0, so DHI 100
    // and DNI 300 give 4, the sixth bin.
    double epsilon = ((in.dhi + in.dni) / in.dhi + kz3) / (1.0 + kz3);
    double brightness = in.dhi * in.air_mass / in.dni_extra;
    const perez_bin& c = perez_bin_of(epsilon);
    double f1 = std::max(0.0, c.f11 + c.f12 * brightness + c.f13 * z);
    // Unlike f1 this has no floor, so the horizon part can be negative and pull the sum below 0,
    // hence the test before returning.
    double f2 = c.f21 + c.f22 * brightness + c.f23 * z;
    double a = std::max(0.0, in.cos_incidence);
    double b = std::max(std::cos(85.0 * radians_per_degree), std::cos(z));
    sky_parts parts{in.dhi * (1.0 - f1) * view_of_sky(in), in.dhi * f1 * a / b,
                    in.dhi * f2 * std::sin(in.tilt * radians_per_degree)};
    if (parts.isotropic + parts.circumsolar + parts.horizon < 0.0)
        return {};
    return parts;
}

sky_parts sky_diffuse(sky_model model, const poa_inputs& in)
{
    switch (model) {
    case sky_model::isotropic:
        return {in.dhi * view_of_sky(in), 0.0, 0.0};
    case sky_model::hay_davies:
        return hay_davies(in);
    case sky_model::hdkr:
        return hdkr(in);
    case sky_model::perez:
        return perez(in);
    }
    return {};
}

} // namespace

double extraterrestrial_normal(double day_of_year, double solar_constant)
{
    // Day 1 gives angle 0, where the cosine terms bring the factor to about 1.035, or some 1414
    // W/m2 on the default constant.
    double b = 2.0 * std::numbers::pi * (day_of_year - 1.0) / 365.0;
    return solar_constant * (1.00011 + 0.034221 * std::cos(b) + 0.00128 * std::sin(b) +
                             0.000719 * std::cos(2.0 * b) + 0.000077 * std::sin(2.0 * b));
}

std::optional<double> relative_air_mass(double apparent_zenith)
{
    // Written as a negated comparison so that a NaN zenith also gives no value; below 90 the base
    // of the power stays positive.
    if (!(apparent_zenith < 90.0))
        return std::nullopt;
    return 1.0 / (std::cos(apparent_zenith * radians_per_degree) +
                  0.50572 * std::pow(96.07995 - apparent_zenith, -1.6364));
}

poa_components plane_of_array(sky_model model, const poa_inputs& in)
{
    poa_components out;
    out.poa_ground_diffuse =
        in.ghi * in.albedo * (1.0 - std::cos(in.tilt * radians_per_degree)) / 2.0;
    bool sun_up = in.apparent_zenith < 90.0;
    if (sun_up)
        out.poa_direct = std::max(0.0, in.dni * in.cos_incidence);
    // Ground light is already set above, so it remains when this branch is skipped and the sky
    // parts keep their zeros.
    if (sun_up && in.dhi > 0.0) {
        sky_parts parts = sky_diffuse(model, in);
        out.poa_isotropic = parts.isotropic;
        out.poa_circumsolar = parts.circumsolar;
        out.poa_horizon = parts.horizon;
        out.poa_sky_diffuse = parts.isotropic + parts.circumsolar + parts.horizon;
    }
    out.poa_global = out.poa_direct + out.poa_sky_diffuse + out.poa_ground_diffuse;
    return out;
}

} // namespace irradiance
