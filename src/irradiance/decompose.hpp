// The beam and diffuse parts of a global horizontal irradiance measured alone: Erbs,
// Klein and Duffie (1982) and Maxwell's DISC (1987). Degrees, W/m2, hPa.
#pragma once

namespace irradiance {

struct decomposition {
    double dni = 0.0;
    double dhi = 0.0;
    double kt = 0.0;       // clearness index GHI / (E0 max(cos zenith, 0.065))
    double air_mass = 0.0; // DISC's pressure-corrected air mass; 0 from Erbs
};

// Erbs: the diffuse fraction from kt (E0 on a solar constant of 1366.1 W/m2, kt at most
// 1), DHI its share of GHI, DNI the rest over cos zenith; beyond a zenith of 87 degrees
// DNI is 0 and DHI all of GHI.
decomposition erbs(double ghi, double zenith, double day_of_year);

// DISC: kt (E0 on 1370 W/m2) at most 1, Kasten's (1966) air mass times pressure / 1013.25
// hPa, at most 12, and DNI = Kn E0, 0 beyond a zenith of 87 degrees or where negative;
// DHI = GHI - DNI cos zenith, so that the parts add up to GHI.
decomposition disc(double ghi, double zenith, double day_of_year, double pressure_hpa = 1013.25);

} // namespace irradiance
