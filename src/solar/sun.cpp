#include "solar/sun.hpp"

#include <cmath>
#include <numbers>

namespace solar {

namespace {

double wide(float value) { return value; }

// Below this, sin(zenith) cos(latitude) leaves the azimuth's cosine meaningless.
constexpr double least_azimuth_divisor = 1e-6;

} // namespace

double day_angle(double day_number) { return 2.0 * std::numbers::pi * (day_number - 1.0) / 365.0; }

double equation_of_time(double day_number)
{
    double b = day_angle(day_number);
    return 229.18 * (0.000075 + 0.001868 * std::cos(b) - 0.032077 * std::sin(b) -
                     0.014615 * std::cos(2.0 * b) - 0.04089 * std::sin(2.0 * b));
}

double spencer_declination(double day_number)
{
    double b = day_angle(day_number);
    return 0.006918 - 0.399912 * std::cos(b) + 0.070257 * std::sin(b) -
           0.006758 * std::cos(2.0 * b) + 0.000907 * std::sin(2.0 * b) -
           0.002697 * std::cos(3.0 * b) + 0.00148 * std::sin(3.0 * b);
}

double clock_to_solar(double longitude, double utc_offset, double equation_of_time_minutes)
{
    return (4.0 * (longitude - 15.0 * utc_offset) + equation_of_time_minutes) / 60.0;
}

namespace {

// The hour angle a turn nearer to noon where it lies beyond -180 or 180 degrees (a
// solar time below 0 or above 24, as a clock time near midnight gives): its sign is
// the side of the meridian the sun is on. -180 and 180 themselves stay as they are.
// std::remainder is exact.
double side_of_noon(float hour_angle)
{
    double angle = hour_angle;
    return angle < -180.0 || angle > 180.0 ? std::remainder(angle, 360.0) : angle;
}

// The position from the row's stored angles and the sines and cosines of the latitude
// and declination.
sun_position position_of(const results& r, double sin_phi, double cos_phi, double sin_delta)
{
    double k = wide(r.deg_to_rad);
    double zenith = wide(r.zenith_angle);
    sun_position sun;
    sun.altitude = 90.0 - zenith / k;
    sun.sin_zenith = std::sin(zenith);
    sun.cos_zenith = std::cos(zenith);
    double divisor = sun.sin_zenith * cos_phi;
    if (divisor < least_azimuth_divisor)
        return sun;
    double cosine =
        std::fmax(-1.0, std::fmin(1.0, (sun.cos_zenith * sin_phi - sin_delta) / divisor));
    double angle = std::acos(cosine) / k;
    sun.azimuth = side_of_noon(r.hour_angle) < 0.0 ? -angle : angle;
    sun.azimuth_known = true;
    sun.cos_azimuth = cosine;
    return sun;
}

} // namespace

sun_position find_sun_position(const results& r)
{
    double phi = wide(r.latitude_rad);
    return position_of(r, std::sin(phi), std::cos(phi), std::sin(wide(r.declination)));
}

// The day's sines and cosines are those of the same stored angles (compute_day takes
// them from the same functions), so the position is the same to the bit.
sun_position find_sun_position(const day_geometry& day, const results& r)
{
    return position_of(r, day.sin_phi, day.cos_phi, day.sin_delta);
}

double bearing_from_south(double azimuth)
{
    double bearing = azimuth + 180.0;
    return bearing >= 360.0 ? bearing - 360.0 : bearing;
}

sun_times find_sun_times(const results& r)
{
    double half_day = wide(r.sunset_hour_angle) / 15.0;
    sun_times times;
    if (r.sunset_hour_angle <= 0.0f)
        return times;
    if (r.sunset_hour_angle >= 180.0f) {
        times.day_hours = 24.0;
        return times;
    }
    times.sunrise = 12.0 - half_day;
    times.sunset = 12.0 + half_day;
    times.day_hours = 2.0 * half_day;
    times.rises = true;
    return times;
}

} // namespace solar
