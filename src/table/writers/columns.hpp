// The columns of the CSV and JSON forms, by their header names: the twelve the first
// release had, then what a site's clock and calendar and the sun's position add, then
// a weather file's values and the irradiance on the surface, then the surface a tracker
// turns to and what a horizon adds.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace table {

enum class column {
    code,
    latitude,
    day,
    time,
    tilt,
    azimuth,
    declination,
    sunset_hour_angle,
    incidence,
    zenith,
    rb,
    day_length,
    date,
    clock_time,
    solar_time,
    equation_of_time,
    solar_altitude,
    solar_azimuth,
    sunrise,
    sunset,
    day_hours,
    sun_up,
    sun_on_surface,
    timestamp,
    // The exact sun's day: its transit, and its events as clock texts
    solar_noon,
    sunrise_time,
    sunset_time,
    solar_noon_time,
    polar,
    // A weather file's values and the irradiance on the surface.
    position_time,
    ghi,
    dni,
    dhi,
    albedo,
    temp_air,
    pressure,
    dni_extra,
    airmass,
    poa_global,
    poa_direct,
    poa_sky_diffuse,
    poa_ground_diffuse,
    poa_isotropic,
    poa_circumsolar,
    poa_horizon,
    // Trackers, decomposition and the site's horizon.
    tracker_theta,
    surface_tilt,
    surface_azimuth,
    decomposed,
    shaded,
    // The site of a row of --sites.
    id,
};

inline constexpr std::array<std::string_view, 51> column_names = {
    "code", "latitude", "day", "time", "tilt", "azimuth", "declination", "sunset_hour_angle",
    "incidence", "zenith", "rb", "day_length", "date", "clock_time", "solar_time",
    "equation_of_time", "solar_altitude", "solar_azimuth", "sunrise", "sunset", "day_hours",
    "sun_up", "sun_on_surface", "timestamp",
    // The exact sun's day
    "solar_noon", "sunrise_time", "sunset_time", "solar_noon_time", "polar",
    // A weather file's values and the irradiance on the surface.
    "position_time", "ghi", "dni", "dhi", "albedo", "temp_air", "pressure", "dni_extra", "airmass",
    "poa_global", "poa_direct", "poa_sky_diffuse", "poa_ground_diffuse", "poa_isotropic",
    "poa_circumsolar", "poa_horizon",
    // Trackers, decomposition
    // and the site's horizon.
    "tracker_theta", "surface_tilt", "surface_azimuth", "decomposed", "shaded",
    // The site of a row of --sites.
    "id"};

inline std::string_view name_of(column c) { return column_names[static_cast<std::size_t>(c)]; }

inline std::optional<column> column_named(std::string_view name)
{
    for (std::size_t i = 0; i < column_names.size(); ++i)
        if (column_names[i] == name)
            return static_cast<column>(i);
    return std::nullopt;
}

// Every column, in order.
inline std::vector<column> all_columns()
{
    std::vector<column> all;
    for (std::size_t i = 0; i < column_names.size(); ++i)
        all.push_back(static_cast<column>(i));
    return all;
}

// The columns a table has unless --columns names them: every column for a weather
// file's rows; for the others those before the weather file's, so that their tables
// stay as they were.
inline std::vector<column> default_columns(bool weather)
{
    std::vector<column> all = all_columns();
    if (!weather)
        all.resize(static_cast<std::size_t>(column::position_time));
    return all;
}

} // namespace table
