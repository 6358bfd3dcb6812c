// The sun's position by the Solar Position Algorithm of Reda & Andreas (2004, 2008),
// good to 0.0003 degree from the year -2000 to 6000. The work splits as the algorithm
// does: what depends on the instant only (the Julian days, the Earth's heliocentric
// position, nutation, obliquity, sidereal time and the geocentric sun, steps 1-9, and
// the equation of time, step 15) is a spa_instant, shared by every site that looks at
// the sun at that instant; a site's constants are a spa_site_terms, prepared once; the
// topocentric sun one site sees (steps 10-13) is a spa_sun. Angles in degrees.
#pragma once

#include <cstddef>
#include <vector>

namespace solar {

// Step 1's Julian day of a date in the Gregorian calendar from 1582-10-15 and the Julian
// calendar before it (so 1582-10-04 is followed by 1582-10-15); `day` carries the day's
// fraction. Years are astronomical: 0 is 1 BC, -2000 is 2001 BC.
double julian_day(int year, int month, double day);

// The instant of a Julian day (UT) as Unix seconds, and back.
double unix_seconds_of_julian_day(double julian_day);
double julian_day_of_unix_seconds(double unix_seconds);

struct spa_instant {
    double jd = 0;               // Julian day, UT
    double jde = 0;              // Julian ephemeris day, TT
    double jc = 0;               // Julian century
    double jce = 0;              // Julian ephemeris century
    double jme = 0;              // Julian ephemeris millennium
    double l = 0;                // Earth heliocentric longitude L
    double b = 0;                // Earth heliocentric latitude B
    double r = 0;                // Earth radius vector R, astronomical units
    double theta = 0;            // geocentric longitude Θ
    double beta = 0;             // geocentric latitude β
    double delta_psi = 0;        // nutation in longitude Δψ
    double delta_epsilon = 0;    // nutation in obliquity Δε
    double epsilon = 0;          // true obliquity of the ecliptic ε
    double delta_tau = 0;        // aberration correction Δτ
    double lambda = 0;           // apparent sun longitude λ
    double nu = 0;               // apparent sidereal time at Greenwich ν
    double alpha = 0;            // geocentric right ascension α
    double delta = 0;            // geocentric declination δ
    double equation_of_time = 0; // E, minutes (step 15)
    // What every site's steps 10-11 take from the instant: sin δ, cos δ and the sine of
    // the equatorial horizontal parallax ξ.
    double sin_delta = 0;
    double cos_delta = 0;
    double sin_xi = 0;
};

// The instant part at any instant, kept cheap where instants come close together: the
// terms of steps 3-9 and 15 that depend on the ephemeris time alone (the Earth's series,
// nutation, obliquity, the geocentric sun and the equation of time) at knots on a fixed
// lattice of TT, a bounded number of them kept. An instant between kept knots takes
// those terms from the polynomial through the eight knots around it; only the mean
// sidereal time, which turns with UT, is computed at the instant.
struct spa_knot {
    long long index = -(1LL << 62); // on the lattice; this value while the slot is empty
    double v[12] = {};
};
struct spa_knots {
    // Slots, a power of two, allocated at the first use: 2048 of them (208 KiB) hold
    // the knots of 5.6 years.
    std::size_t most_kept = 2048;
    std::vector<spa_knot> kept;
    // The lattice interval whose polynomials are in hand, and those: polynomial[j][k] is
    // the coefficient of the j-th power of the instant's place in the interval in term k.
    long long interval = -(1LL << 62);
    static constexpr int around = 8; // knots, a day apart, for each interval's polynomials
    double polynomial[around][12] = {};
};

// Steps 1-9 and 15 for an instant in UTC (Unix seconds) and ΔT = TT - UT in seconds: in
// full, or with `knots` from the knots around the instant, within 1e-8 degree of the full
// algorithm (and at a knot's own instant, with ΔT 0, its terms as they are).
spa_instant spa_instant_at(double unix_seconds_utc, double delta_t, spa_knots* knots = nullptr);

// The instants first, first + step, ... (count of them, step > 0 seconds) with one ΔT.
// next_instant gives them in order; on a fine grid it is much cheaper than
// spa_instant_at at every instant, and agrees with it to 1e-8 degree.
struct spa_instants {
    double first = 0;
    double step = 0;
    long long count = 0;
    double delta_t = 0;
    long long index = 0;     // of the next instant
    spa_knots knots{16, {}}; // the eight around the instant in hand, and the next ones
};

spa_instants spa_instants_over(double first, double step, long long count, double delta_t);
// The next instant into `out`; false once all `count` have been given.
bool next_instant(spa_instants& walk, spa_instant& out);

struct spa_site {
    double latitude = 0;       // φ, north positive
    double longitude = 0;      // σ, east positive
    double elevation = 0;      // E, metres
    double pressure = 1013.25; // P, annual mean, millibars
    double temperature = 12;   // T, annual mean, degrees Celsius
    bool refraction = true;    // the apparent sun; false for the true topocentric sun
};

// A site's constants, prepared once for every instant it sees: the reduced latitude u
// and the site's place x, y of step 11, and the refraction's scale of step 12.
struct spa_site_terms {
    double latitude = 0;
    double longitude = 0;
    double sin_phi = 0;
    double cos_phi = 0;
    double u = 0;
    double x = 0;
    double y = 0;
    double refraction_scale = 0; // (P / 1010) (283 / (273 + T)); 0 with refraction off
};

spa_site_terms prepare_site(const spa_site& site);

struct spa_sun {
    double delta_prime = 0;        // topocentric declination δ'
    double h_prime = 0;            // topocentric local hour angle H', -180..180
    double alpha_prime = 0;        // topocentric right ascension α'
    double e0 = 0;                 // topocentric elevation without refraction
    double e = 0;                  // elevation the site asked for: e0 + Δe with refraction on
    double true_zenith = 0;        // 90 - e0
    double zenith = 0;             // 90 - e: apparent with refraction on, else true
    double azimuth = 0;            // Φ, from north, eastward, [0, 360)
    double azimuth_from_south = 0; // Γ, from south, westward, [0, 360)
    double equation_of_time = 0;   // minutes
    double declination = 0;        // geocentric δ
};

// Steps 10-13 for one site at one instant.
spa_sun spa_sun_at(const spa_instant& instant, const spa_site_terms& site);

// Step 14: the angle of incidence on a surface of slope ω (degrees from horizontal) and
// azimuth γ (from south, westward) of the sun's zenith as spa_sun_at gives it.
double spa_incidence(const spa_sun& sun, double slope, double surface_azimuth_from_south);

} // namespace solar
