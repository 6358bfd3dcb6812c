// What a weather file's record adds to a row: the file's values as read, where the sun's
// position is taken, and the irradiance on the row's surface.
#pragma once

#include "irradiance/sky.hpp"
#include "solar/geometry.hpp"
#include "table/values/dates.hpp"

#include <cstddef>
#include <optional>

namespace table {

// A local date and clock time at an offset from UTC.
struct local_instant {
    civil_date date;
    double hours = 0.0; // from 0 to 24
    int offset_minutes = 0;
};

// One surface of a weather table: a code with, for fix, its tilt and azimuth (from due
// south, west positive).
struct weather_surface {
    solar::tracking code = solar::tracking::fix;
    float tilt = 0.0f;
    float azimuth = 0.0f;
};

struct weather_values {
    local_instant label;    // the record's own, with the file's offset
    local_instant position; // where the sun's position is taken
    civil_date day;         // local, of the interval's middle: where its sums count
    local_instant start;    // of the interval
    // The day's sunrise and sunset (of the interval's middle), local hours; none on a
    // polar day or night.
    std::optional<double> sunrise_hours, sunset_hours;
    bool typical_year = false;
    double interval_hours = 1.0;
    std::optional<double> ghi, dni, dhi; // W/m2, as read
    double albedo = 0.2;                 // as used
    std::optional<double> temp_air;      // degrees Celsius
    std::optional<double> pressure;      // mbar
    double dni_extra = 0.0;
    std::optional<double> air_mass;                // with the sun up
    std::optional<irradiance::poa_components> poa; // empty where a value is missing
    std::size_t surface = 0; // the surface's place in the table's surfaces, from 0
    weather_surface surface_given;
    // The sun at the position's instant by the Solar Position Algorithm, which every
    // column of a weather row's sun shows (with --position=textbook solar_altitude and
    // solar_azimuth only): degrees, the azimuth from due south, west positive.
    double zenith = 0.0; // apparent, which the irradiance is worked out with
    double sun_azimuth = 0.0;
};

} // namespace table
