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

sun_position find_sun_position(const results& r)
{
    double k = wide(r.deg_to_rad);
    double zenith = wide(r.zenith_angle);
    double phi = wide(r.latitude_rad);
    sun_position sun;
    sun.altitude = 90.0 - zenith / k;
    double divisor = std::sin(zenith) * std::cos(phi);
    if (divisor < least_azimuth_divisor)
        return sun;
    double cosine = (std::cos(zenith) * std::sin(phi) - std::sin(wide(r.declination))) / divisor;
    double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) / k;
    sun.azimuth = r.hour_angle < 0.0f ? -angle : angle;
    sun.azimuth_known = true;
    return sun;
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
