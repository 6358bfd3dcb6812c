// The sun as a site sees it, beside the dialogue's geometry: the equation of time and
// clock time, Spencer's declination, the sun's altitude and azimuth, and sunrise,
// sunset and the day length. Degrees and hours outside the trigonometric functions;
// everything in double precision, from the day number and the stored results.
#pragma once

#include "solar/geometry.hpp"

namespace solar {

// B = 2 pi (n - 1) / 365, radians: the day's angle of Spencer's (1971) series.
double day_angle(double day_number);

// Spencer's equation of time, minutes: solar time less mean solar time.
double equation_of_time(double day_number);

// Spencer's declination, radians.
double spencer_declination(double day_number);

// Hours to add to local standard clock time for solar time: (4 (L - 15 z) + E) / 60,
// L the longitude in degrees east, z the standard time's hours ahead of UTC, E the
// equation of time in minutes.
double clock_to_solar(double longitude, double utc_offset, double equation_of_time_minutes);

// The sun's position, degrees. The azimuth is measured from due south, west positive,
// with the hour angle's sign (0 counted positive, so that the noon sun stands at 0 or
// at 180; an hour angle beyond -180 or 180, from a solar time outside 0 to 24, taken a
// turn nearer to noon); it is not known where sin(zenith) cos(latitude) is below 1e-6 (the sun in
// the zenith, or a pole).
struct sun_position {
    double altitude = 0.0;
    double azimuth = 0.0;
    bool azimuth_known = false;
    // The same direction for what follows the sun: the zenith angle's cosine and sine,
    // and the azimuth's cosine (1 where it is not known; its sine has the azimuth's sign).
    double cos_zenith = 0.0, sin_zenith = 1.0;
    double cos_azimuth = 1.0;
};

// From the stored zenith angle, latitude, declination and hour angle of `r`.
sun_position find_sun_position(const results& r);
// The same for a row of `day` (compute(day, time)), with the day's sines and cosines.
sun_position find_sun_position(const day_geometry& day, const results& r);

// A south-based azimuth (-180 to 180) as a compass bearing: 0 north, 90 east, in [0, 360).
double bearing_from_south(double azimuth);

// Sunrise and sunset in solar time, 12 -+ ws / 15 for the stored sunset hour angle ws
// (the sun's centre on the horizon, no refraction), and the day length 2 ws / 15. A
// polar day (ws of 180 degrees) or night (0) has no sunrise or sunset; its day length is
// 24 or 0.
struct sun_times {
    double sunrise = 0.0;
    double sunset = 0.0;
    double day_hours = 0.0;
    bool rises = false; // false on a polar day or night
};

sun_times find_sun_times(const results& r);

} // namespace solar
