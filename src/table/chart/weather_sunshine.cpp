/*
 * Connects a weather table to the sunshine charts: it takes the captions and surface names from
 * the table and supplies the reader that turns a row into a sunshine_record. The names and the
 * reader turn azimuths by the same function, so that both follow the user's convention.
 */
#include "table/chart/weather_sunshine.hpp"

#include "solar/sun.hpp"
#include "table/values/codes.hpp"
#include "table/values/float_text.hpp"
#include "table/writers/writers.hpp"

#include <limits>

namespace table::chart {

namespace {

std::string number(double value)
{
    char text[24];
    return {text, float_text(static_cast<float>(value), text)};
}

double azimuth_shown(double south, bool north)
{
    return north ? solar::bearing_from_south(south) : south;
}

// Only a fixed surface has its tilt and azimuth in the name; the others go by their code alone.
std::string surface_name(const weather_surface& surface, bool north)
{
    std::string name(code_name(surface.code));
    if (surface.code != solar::tracking::fix)
        return name;
    return name + ", tilt " + number(surface.tilt) + "\u00b0, azimuth " +
           number(azimuth_shown(surface.azimuth, north)) + "\u00b0";
}

// NaN is how a sunshine_record says that the day has no sunrise or sunset.
double or_none(const std::optional<double>& value)
{
    return value.value_or(std::numeric_limits<double>::quiet_NaN());
}

} // namespace

sunshine_input sunshine_input_of(const weather_table& table, column value, bool typical, bool north)
{
    sunshine_input input;
    // Kept in the table's order, because the reader's r.surface indexes these names.
    for (const weather_surface& surface : table.surfaces)
        input.surfaces.push_back(surface_name(surface, north));
    input.place = "latitude " + number(table.latitude) + "\u00b0, longitude " +
                  number(table.longitude) + "\u00b0";
    input.period = typical ? "a typical year" : "the file's year";
    input.column = std::string(name_of(value));
    input.unit = value == column::temp_air                             ? "\u00b0C"
                 : value == column::pressure                           ? "mbar"
                 : value == column::albedo || value == column::airmass ? ""
                                                                       : "W/m\u00b2";
    input.azimuth_north = north;
    // Captures copies, since the reader is called after this function has returned.
    input.read = [value, north](const table_row& row) {
        const weather_values& w = row.weather;
        sunshine_record r;
        // The plane's irradiance must be there whatever column is asked for, so a record without
        // it is blank even in a carpet of temp_air.
        r.has_data = w.poa.has_value() && weather_value(value, w).has_value();
        r.month = w.start.date.month;
        r.day = w.start.date.day;
        r.hour = w.start.hours;
        r.interval = w.interval_hours;
        // A missing GHI counts as zero and does not make the record a missing one.
        r.ghi = w.ghi.value_or(0.0);
        r.value = weather_value(value, w).value_or(0.0);
        r.sunrise = or_none(w.sunrise_hours);
        r.sunset = or_none(w.sunset_hours);
        r.shaded = row.shaded;
        r.surface = w.surface;
        r.tilt = w.surface_given.tilt;
        r.azimuth = azimuth_shown(w.surface_given.azimuth, north);
        return r;
    };
    return input;
}

} // namespace table::chart
