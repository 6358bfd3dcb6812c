// The irradiance on a tilted surface from the irradiance on the horizontal: the
// extraterrestrial normal irradiance, the relative air mass, the beam and ground parts,
// and four models of the sky's diffuse light. Degrees for angles, W/m2 for irradiance,
// double precision throughout.
#pragma once

#include <optional>

namespace irradiance {

// Extraterrestrial normal irradiance, W/m2, on day `day_of_year` (1 for 1 January):
// Spencer's series for the earth-sun distance about a solar constant of `solar_constant`.
double extraterrestrial_normal(double day_of_year, double solar_constant = 1366.1);

// Relative (not pressure-corrected) air mass of Kasten and Young (1989) at the apparent
// zenith angle; none with the sun at or below the horizon (zenith 90 or more).
std::optional<double> relative_air_mass(double apparent_zenith);

enum class sky_model { isotropic, hay_davies, hdkr, perez };

struct poa_inputs {
    double tilt = 0.0;            // degrees from the horizontal, 0 to 180
    double cos_incidence = 0.0;   // of the beam on the surface; negative behind it
    double apparent_zenith = 0.0; // degrees
    double ghi = 0.0, dni = 0.0, dhi = 0.0;
    double albedo = 0.2;
    double dni_extra = 0.0; // extraterrestrial_normal() of the day
    double air_mass = 0.0;  // relative_air_mass(); read by the Perez model with the sun up
};

// The sky diffuse is isotropic + circumsolar + horizon. Isotropic model: all of it
// isotropic. Hay-Davies: the circumsolar part is DHI A Rb (A = DNI / E0), the rest
// isotropic. HDKR: as Hay-Davies, and the horizon part is Reindl's brightening of the
// isotropic part, by f sin^3(tilt / 2). Perez: its three terms; where their sum is below
// 0 the sky diffuse and all three parts are 0. With the sun down (zenith 90 or more) or
// no diffuse light (DHI 0 or less) every model gives 0 sky diffuse, and the beam is 0.
struct poa_components {
    double poa_global = 0.0;
    double poa_direct = 0.0;
    double poa_sky_diffuse = 0.0;
    double poa_ground_diffuse = 0.0;
    double poa_isotropic = 0.0;
    double poa_circumsolar = 0.0;
    double poa_horizon = 0.0;
};

poa_components plane_of_array(sky_model model, const poa_inputs& in);

} // namespace irradiance
