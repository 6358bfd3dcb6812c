/*
 * Turns each weather record into the values its rows share, then into the irradiance on one
 * surface. take() comes first for a record: it works out the interval in UTC, the instant within
 * it, the sun there and the light, and keeps them in the object. source(), surface_at_sun() and
 * fill() then read that state, so they answer for the last record taken. fill() needs the tracked
 * surface that surface_at_sun() gives for the same surface number.
 */
#include "table/rows/weather_rows.hpp"

#include "table/rows/sun_of_instant.hpp"
#include "table/values/errors.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace table {

namespace {

constexpr double seconds_per_day = 86400.0;

// Rounds to the nearest minute rather than cutting off, so an offset just under a whole minute in
// binary does not lose one: 5.75 gives 345, -3.5 gives -210.
int minutes_of(double hours) { return static_cast<int>(std::lround(hours * 60.0)); }

// A horizontal axis pointing along `bearing`, free to turn as far as the sun asks: the
// ns code turns about a north-south axis, the ew code about an east-west one.
solar::single_axis_tracker horizontal_axis(double bearing)
{
    solar::tracker_axis axis;
    axis.axis_azimuth = bearing;
    // 90 degrees either way lets the surface turn from flat to upright on both sides of the axis.
    axis.max_angle = 90.0;
    axis.backtrack = false;
    return solar::make_tracker(axis);
}

double cos_degrees(double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }

// The record's own label as written (a leap day of a typical year as it stands), hour 24
// as 00:00 of the next day.
local_instant label_of(const weather::record& record, int offset_minutes)
{
    local_instant out;
    out.date = {record.year, record.month, record.day};
    out.hours = record.hour + record.minute / 60.0;
    out.offset_minutes = offset_minutes;
    // Going through the day's serial number carries over month and year ends: 2018-12-31 24:00
    // becomes 2019-01-01 00:00. Other hours skip that trip, which could rewrite a 29 February in a
    // common year.
    if (record.hour == 24) {
        out.date = date_of(serial_of(out.date) + 1);
        out.hours = 0.0;
    }
    return out;
}

} // namespace

record_interval interval_of(const weather::record& record, double utc_offset,
                            weather::label_position label)
{
    civil_date date{record.year, record.month, record.day};
    // Subtracting the offset takes the label from its local clock to UTC, and hour 24 needs no
    // case of its own, since its 86400 seconds reach the next midnight. A 60-minute record
    // labelled 02:00 at offset -5 has its label at 07:00 UTC: the interval is 06:00 to 07:00 for
    // an end label, 07:00 to 08:00 for a start label and 06:30 to 07:30 for a middle one.
    double at = static_cast<double>(serial_of(date)) * seconds_per_day + record.hour * 3600.0 +
                record.minute * 60.0 - static_cast<double>(minutes_of(utc_offset)) * 60.0;
    double length = record.interval_minutes * 60.0;
    switch (label) {
    case weather::label_position::end:
        return {at - length, at};
    case weather::label_position::start:
        return {at, at + length};
    case weather::label_position::middle:
        break;
    }
    return {at - length / 2.0, at + length / 2.0};
}

double position_instant(const record_interval& interval, const solar::sun_events& day)
{
    double low = interval.begin;
    double high = interval.end;
    // With an interval from 06:00 to 07:00 and sunrise at 06:40, low moves to 06:40 and the result
    // is 06:50. A sunrise exactly on either bound changes nothing.
    if (day.has_sunrise && day.sunrise > low && day.sunrise < high)
        low = day.sunrise;
    // Compared with the interval's begin, not with low, so that a sunset earlier than the sunrise
    // still moves high and is caught by the check below.
    if (day.has_sunset && day.sunset > interval.begin && day.sunset < high)
        high = day.sunset;
    if (!(low < high)) // a sunset before the sunrise within one interval
        return (interval.begin + interval.end) / 2.0;
    return (low + high) / 2.0;
}

local_instant local_of(double unix_seconds, int offset_minutes)
{
    double local = unix_seconds + offset_minutes * 60.0;
    // floor, not truncation, keeps instants before 1970 in the right day: -3600 seconds gives day
    // -1 at 23:00, not day 0 at a negative hour.
    double days = std::floor(local / seconds_per_day);
    local_instant out;
    out.date = date_of(static_cast<std::int64_t>(days));
    out.hours = (local - days * seconds_per_day) / 3600.0;
    out.offset_minutes = offset_minutes;
    return out;
}

namespace {

// The air here is the table's, the same for the whole run; a record's own pressure and temperature
// do not enter the sun's position.
solar::spa_site_terms site_terms_of(const weather_table& table)
{
    solar::spa_site site;
    site.latitude = table.latitude;
    site.longitude = table.longitude;
    site.elevation = table.elevation;
    site.pressure = table.air.pressure;
    site.temperature = table.air.temperature;
    site.refraction = table.air.refraction;
    return solar::prepare_site(site);
}

} // namespace

// Keeps a reference to the table, which must outlive this object and keep its surfaces unchanged:
// the shares below are built for the codes and places found now.
weather_record_rows::weather_record_rows(const weather_table& table)
    : table_(table), sun_at_(site_terms_of(table), table.air.delta_t),
      north_south_(horizontal_axis(180.0)), east_west_(horizontal_axis(90.0)),
      tracker_(solar::make_tracker(table.axis))
{
    // Without a horizon the shares stay empty; fill() asks for one only when there is a horizon.
    if (!table.horizon)
        return;
    // The shares are worked out once: a fixed surface's, and a grid over each tracker's
    // rotations, for the trackers the table has.
    const irradiance::horizon_profile& horizon = *table.horizon;
    auto has = [&](solar::tracking code) {
        return std::any_of(table.surfaces.begin(), table.surfaces.end(),
                           [&](const weather_surface& s) { return s.code == code; });
    };
    // One entry per surface, with 1.0 holding the place of those that turn, so a surface's number
    // in the table is also its index here.
    for (const weather_surface& s : table.surfaces)
        fixed_shares_.push_back(
            s.code == solar::tracking::fix
                ? irradiance::sky_view_share(horizon, s.tilt, solar::bearing_from_south(s.azimuth))
                : 1.0);
    if (has(solar::tracking::ns))
        north_south_shares_.emplace(horizon, north_south_, true);
    if (has(solar::tracking::ew))
        east_west_shares_.emplace(horizon, east_west_, true);
    if (has(solar::tracking::track))
        tracker_shares_.emplace(horizon, tracker_, true);
    // A dual surface is looked up by its tilt and bearing, not by a rotation angle as the other
    // trackers are.
    if (has(solar::tracking::dual))
        facing_shares_.emplace(horizon, tracker_, false);
}

// The sunrise and sunset of the local day that holds an instant in a clock of
// `offset_minutes`, found once a day.
const solar::sun_events& weather_record_rows::day_of(kept_day& kept, double unix_seconds,
                                                     int offset_minutes)
{
    double offset = offset_minutes * 60.0;
    auto serial = static_cast<std::int64_t>(std::floor((unix_seconds + offset) / seconds_per_day));
    // Both the serial and the offset must match, since the same date at another offset covers a
    // different 24 hours.
    if (kept.known && serial == kept.serial && offset_minutes == kept.offset_minutes)
        return kept.events;
    // Local midnight back in UTC: day 1 at an offset of 60 minutes begins at 86400 - 3600 = 82800.
    // The result is a reference into `kept`, overwritten when a later call with the same `kept`
    // falls in another day.
    double begin = static_cast<double>(serial) * seconds_per_day - offset;
    kept.events = sun_at_.events_between(begin, begin + seconds_per_day);
    kept.serial = serial;
    kept.offset_minutes = offset_minutes;
    kept.known = true;
    return kept.events;
}

// A record's label as its messages give it: 2018-01-01 02:00.
std::string label_text(const weather::record& record)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", record.year, record.month,
                  record.day, record.hour, record.minute);
    return text;
}

// The largest magnitude of a value a weather row writes: far beyond any irradiance,
// temperature or pressure, and well within single precision, whose overflow would trap.
constexpr double largest_value = 1e9;

bool weather_record_rows::take(const weather::record& record)
{
    // The test is written as a negation so that a NaN, which fails every comparison, is refused as
    // well; exactly 1e9 passes. It runs before any of the object's state changes.
    for (const std::optional<double>& value :
         {record.ghi, record.dni, record.dhi, record.albedo, record.temp_air, record.pressure})
        if (value && !(std::abs(*value) <= largest_value))
            refuse(table_.file + ": the record of " + label_text(record) +
                   " holds a value beyond 1e9 in magnitude");
    // The command line's offset wins, then the record's own, then the header's.
    double offset = table_.utc_offset.value_or(record.utc_offset.value_or(table_.header_offset));
    int minutes = minutes_of(offset);
    weather::label_position label = table_.label.value_or(record.label);
    // The day below is chosen by the interval's middle, not its label, so an hour ending at
    // midnight belongs to the day it covers.
    record_interval interval = interval_of(record, offset, label);
    // The days of sunrise and sunset are the site's own, also where the labels are UTC.
    const solar::sun_events& day = day_of(site_day_, (interval.begin + interval.end) / 2.0,
                                          minutes_of(table_.local_offset.value_or(offset)));
    double position = position_instant(interval, day);
    sun_ = sun_at_.at(position);
    solar_time_ = spa_solar_time(solar::julian_day_of_unix_seconds(position), table_.longitude,
                                 sun_.equation_of_time);
    // The row's day columns are the events of its own date in its clock: the site's day
    // where the labels are at the site's offset.
    auto row_serial =
        static_cast<std::int64_t>(std::floor((position + minutes * 60.0) / seconds_per_day));
    // The position can fall in another day than the interval's middle, or the row's clock can
    // differ from the site's. Such days have their own kept_day, so the two do not push each other
    // out at each record, and `day` stays valid for the sunrise and sunset below.
    const solar::sun_events& events =
        site_day_.serial == row_serial && site_day_.offset_minutes == minutes
            ? day
            : day_of(row_day_events_, position, minutes);
    row_day_ = spa_day_in_clock(spa_frame{}, events, row_serial, minutes * 60);

    weather_values& v = values_;
    v.label = label_of(record, minutes);
    v.position = local_of(position, minutes);
    // An hourly record with an end label of 31 January 24:00 is labelled 1 February 00:00 but
    // counts towards 31 January, where its middle lies.
    v.day = local_of((interval.begin + interval.end) / 2.0, minutes).date;
    v.start = local_of(interval.begin, minutes);
    // values_ is reused from record to record: without the reset, a day with no sunrise or sunset
    // would show those of an earlier one.
    v.sunrise_hours.reset();
    v.sunset_hours.reset();
    if (day.has_sunrise)
        v.sunrise_hours = local_of(day.sunrise, minutes).hours;
    if (day.has_sunset)
        v.sunset_hours = local_of(day.sunset, minutes).hours;
    v.typical_year = record.typical_year;
    v.interval_hours = record.interval_minutes / 60.0;
    v.ghi = record.ghi;
    v.dni = record.dni;
    v.dhi = record.dhi;
    v.temp_air = record.temp_air;
    v.pressure = record.pressure;
    // An albedo outside 0 to 1 in the file is treated as absent and gives way to 0.2, unless the
    // command line sets one.
    bool file_albedo = record.albedo && *record.albedo >= 0.0 && *record.albedo <= 1.0;
    v.albedo = table_.albedo.value_or(file_albedo ? *record.albedo : 0.2);
    v.dni_extra = irradiance::extraterrestrial_normal(day_of_year(v.position.date));
    v.air_mass = irradiance::relative_air_mass(sun_.zenith);
    v.zenith = sun_.zenith;
    // Brings 0 to 360 into -180 to 180, west positive: 270 becomes -90, due east, while 180 stays.
    v.sun_azimuth =
        sun_.azimuth_from_south > 180.0 ? sun_.azimuth_from_south - 360.0 : sun_.azimuth_from_south;
    decomposed_.reset();
    // With a GHI-only file, DNI and DHI are withheld from the split; when it is forced on a fuller
    // file, they are passed along. A record without pressure is split at the standard 1013.25
    // mbar.
    if (v.ghi && (table_.ghi_only || table_.decompose.forced)) {
        split_light split =
            split_ghi(table_.decompose,
                      {*v.ghi, table_.ghi_only ? std::nullopt : v.dni,
                       table_.ghi_only ? std::nullopt : v.dhi},
                      sun_.zenith, day_of_year(v.position.date), v.pressure.value_or(1013.25));
        v.dni = split.dni;
        v.dhi = split.dhi;
        decomposed_ = split.decomposed;
    }
    complete_ = v.ghi && v.dni && v.dhi;
    // Marks a complete record as not decomposed when no split has said otherwise, so an empty
    // decomposed_ is left to incomplete records.
    if (complete_ && !decomposed_)
        decomposed_ = false;
    return complete_;
}

row_source weather_record_rows::source(const weather_surface& surface) const
{
    row_source row;
    row.code = surface.code;
    row.latitude = table_.latitude;
    row.tilt = surface.tilt;
    row.azimuth = surface.azimuth;
    // Date and time are those of the sun's position, not the label, so a sun worked out from this
    // row matches the irradiance's instant.
    set_row_date(row, values_.position.date);
    row.clock = true;
    row.time = values_.position.hours;
    row.longitude = table_.longitude;
    row.utc_offset = values_.position.offset_minutes / 60.0;
    return row;
}

solar::tracked_surface weather_record_rows::surface_at_sun(std::size_t surface) const
{
    const weather_surface& s = table_.surfaces[surface];
    // Two azimuth conventions meet here: the incidence takes the azimuth from south as the table
    // holds it, while surface_azimuth is a bearing, as it is for the trackers.
    if (s.code == solar::tracking::fix) {
        solar::tracked_surface fixed;
        fixed.surface_tilt = s.tilt;
        fixed.surface_azimuth = solar::bearing_from_south(s.azimuth);
        fixed.incidence = solar::spa_incidence(sun_, s.tilt, s.azimuth);
        fixed.cos_incidence = cos_degrees(fixed.incidence);
        fixed.sun_up = sun_.zenith < 90.0;
        return fixed;
    }
    if (s.code == solar::tracking::dual)
        return solar::track_two_axis(sun_.zenith, sun_.azimuth);
    const solar::single_axis_tracker& axis = s.code == solar::tracking::ns   ? north_south_
                                             : s.code == solar::tracking::ew ? east_west_
                                                                             : tracker_;
    return solar::track(axis, sun_.zenith, sun_.azimuth);
}

// Needs a horizon, and `lit` from the same surface: the code picks which optional is dereferenced,
// and the constructor filled those of the table's own codes.
double weather_record_rows::sky_share(std::size_t surface, const solar::tracked_surface& lit)
{
    switch (table_.surfaces[surface].code) {
    case solar::tracking::fix:
        return fixed_shares_[surface];
    case solar::tracking::ns:
        return north_south_shares_->of_rotation(lit.tracker_theta);
    case solar::tracking::ew:
        return east_west_shares_->of_rotation(lit.tracker_theta);
    case solar::tracking::track:
        return tracker_shares_->of_rotation(lit.tracker_theta);
    default: // dual
        break;
    }
    return facing_shares_->of_surface(lit.surface_tilt, lit.surface_azimuth);
}

void weather_record_rows::fill(table_row& row, std::size_t surface,
                               const solar::tracked_surface& lit)
{
    row.from_weather = true;
    row.decomposed = decomposed_;
    weather_values& out = row.weather;
    // The copy replaces the whole of row.weather, so the surface's fields have to be set after it.
    out = values_;
    out.surface = surface;
    out.surface_given = table_.surfaces[surface];
    // A sun at or below 90 degrees of zenith's far side is night, not shade, so the horizon is not
    // asked then.
    row.shaded = table_.horizon && sun_.zenith < 90.0 &&
                 irradiance::sun_hidden(*table_.horizon, sun_.zenith, sun_.azimuth);
    // An incomplete record still yields a row with its sun and its values, but no irradiance;
    // returning here also guards the dereferences of ghi, dni and dhi below.
    if (!complete_) {
        out.poa.reset();
        return;
    }
    irradiance::poa_inputs in;
    in.tilt = lit.surface_tilt;
    in.cos_incidence = lit.cos_incidence;
    in.apparent_zenith = sun_.zenith;
    in.ghi = *values_.ghi;
    in.dni = *values_.dni;
    in.dhi = *values_.dhi;
    in.albedo = values_.albedo;
    in.dni_extra = values_.dni_extra;
    // The air mass is empty when the sun is down, and the model is then given 0.
    in.air_mass = values_.air_mass.value_or(0.0);
    out.poa = irradiance::plane_of_array(table_.sky, in);
    // The model's result is for an open sky; the horizon is applied afterwards, from whether the
    // beam is hidden and how much of the sky the surface sees.
    if (table_.horizon)
        out.poa = under_horizon(*out.poa, row.shaded, sky_share(surface, lit));
}

} // namespace table
