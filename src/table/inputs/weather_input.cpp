/*
 * Merges the weather file's header and the command line into one weather_table. weather_table_of
 * first settles the site, refusing when a needed value is in neither place, then copies the rest
 * and has surfaces_of choose the surfaces. These are a grid of fixed ones when both a tilt and an
 * azimuth sweep are given, read through values_of, or else one per tracking code.
 */
#include "table/inputs/weather_input.hpp"

#include "table/values/decimal.hpp"
#include "table/values/errors.hpp"
#include "table/values/number.hpp"

namespace table {

namespace {

// The tilts of a sweep, or its azimuths (kept as compass bearings) from due south.
std::vector<float> values_of(const range_axis& axis, bool azimuth)
{
    std::vector<float> values;
    range_walk walk(axis.range);
    for (std::uint64_t i = 0; i < axis.count; ++i, walk.advance())
        values.push_back(azimuth ? read_azimuth(walk.text(), true).value
                                 : range_value(walk.text()));
    return values;
}

std::vector<weather_surface> surfaces_of(const table_request& wanted)
{
    std::vector<weather_surface> surfaces;
    const weather_request& options = wanted.weather_options;
    if (options.tilts && options.azimuths) {
        std::vector<float> azimuths = values_of(*options.azimuths, true);
        // The tilt is the outer loop: tilts 0 and 30 with azimuths -90 and 90 give (0, -90), (0,
        // 90), (30, -90), (30, 90).
        for (float tilt : values_of(*options.tilts, false))
            for (float azimuth : azimuths)
                surfaces.push_back({solar::tracking::fix, tilt, azimuth});
        return surfaces;
    }
    for (solar::tracking code : wanted.ranges.codes)
        surfaces.push_back({code, wanted.ranges.tilt, wanted.ranges.azimuth});
    return surfaces;
}

} // namespace

weather_table weather_table_of(const weather::site& site, const table_request& wanted,
                               const std::string& file_name)
{
    const weather_request& options = wanted.weather_options;
    // Latitude and longitude fall back separately, so one may come from the command line and the
    // other from the header.
    std::optional<double> latitude = options.latitude ? options.latitude : site.latitude;
    std::optional<double> longitude = wanted.longitude ? wanted.longitude : site.longitude;
    if (!latitude || !longitude)
        refuse(file_name + " names no site: give --latitude and --longitude");
    if (!wanted.utc_offset && !site.utc_offset)
        refuse(file_name + " gives no offset from UTC: give --utc-offset");
    weather_table table;
    table.latitude = static_cast<float>(*latitude);
    table.longitude = *longitude;
    const spa_frame& air = wanted.ranges.frame.spa;
    // The flag decides, not the value, so a given elevation of 0 still overrides the header's.
    table.elevation = air.elevation_given ? air.elevation : site.elevation.value_or(0.0);
    table.air = air;
    table.utc_offset = wanted.utc_offset;
    // 0 is used only when the header has no offset, and the check above then ensures that
    // utc_offset is set.
    table.header_offset = site.utc_offset.value_or(0.0);
    table.local_offset = wanted.utc_offset ? wanted.utc_offset : site.local_offset;
    table.surfaces = surfaces_of(wanted);
    table.sky = options.sky;
    table.albedo = options.albedo;
    table.label = options.label;
    table.declination = wanted.ranges.frame.declination;
    table.file = file_name;
    table.decompose = wanted.decompose;
    table.axis = wanted.ranges.surfaces.axis;
    return table;
}

} // namespace table
