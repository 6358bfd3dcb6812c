// The rows of a table and the loop that computes them: for each code in the order
// given, for each day, for each time, one calculation exactly as the dialogue makes
// it, with what a site's clock and calendar add to it, handed to a writer.
#pragma once

#include "solar/geometry.hpp"
#include "solar/sun.hpp"
#include "table/rows/spa_rows.hpp"
#include "table/rows/surfaces.hpp"
#include "table/rows/weather_values.hpp"
#include "table/values/codes.hpp"
#include "table/values/dates.hpp"
#include "table/values/decimal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace table {

inline constexpr std::uint64_t most_rows = 10'000'000;

// A range of the command line with its number of values (at most most_rows + 1).
struct range_axis {
    decimal_range range;
    std::uint64_t count = 0;
};

// The days of a range table: FIRST + i x STEP, whole days of the year, or the serials of
// dates (serial_of), whose days of the year the rows then take.
struct day_axis {
    std::int64_t first = 1;
    std::int64_t step = 1;
    std::uint64_t count = 1; // at most most_rows + 1
    bool dated = false;
};

// How the times of a table are read and what its rows compute.
struct time_frame {
    bool clock = false;    // times are local standard clock time
    double longitude = 0;  // degrees east; with clock
    double utc_offset = 0; // hours ahead of UTC; with clock
    solar::declination_method declination = solar::declination_method::cooper;
    // The exact sun of a calendar instant, and the site's civil time
    spa_frame spa;
    // The times as seconds of the clock, when they are (HH:MM[:SS], or with --tz): the
    // rows take these, and `times` holds the nearest decimal hours for the charts.
    std::optional<clock_seconds> clock_times;
    bool clock_text = false; // given as HH:MM[:SS]
};

// A table made of the command line's ranges.
struct range_table {
    std::vector<solar::tracking> codes;
    float latitude = 0.0f;
    float tilt = 0.0f;
    float azimuth = 0.0f; // from due south, as the geometry takes it
    day_axis days;
    range_axis times;
    time_frame frame;
    // Trackers and the site's horizon.
    surface_setup surfaces;
    // The instants of the day grids, shared with other tables (the sites of --sites).
    std::shared_ptr<instant_memo> instants;
};

// Codes x days x times (the counts may be most_rows + 1 each: no overflow).
std::uint64_t row_count(const range_table& table);

// The times of a range as whole seconds of a clock (a range's ends and step rounded to
// the second).
clock_seconds clock_seconds_of(const range_axis& times);

// The instant `seconds` past midnight of `local_day` names in the zone: the one, or the
// one --tz-fold picks where the clocks skip it or show it twice (nullopt without it).
std::optional<zones::instant> single_instant(const zones::zone& zone, const spa_frame& frame,
                                             std::int64_t local_day, std::int64_t seconds);

// Why a clock time that names no instant, or two (`found` of local_to_utc), is refused
// without --tz-fold: "does not exist: the clocks skip from UTC+01:00 to UTC+02:00; ..." or
// "happens twice, at UTC+02:00 and at UTC+01:00; ...".
std::string fold_fault(const zones::local_matches& found);

// The value of a range's text, converted as the dialogue converts a typed number.
float range_value(std::string_view text);

// The input set of one row: tilt and azimuth count for a fixed surface only.
solar::input_set row_input(solar::tracking code, float latitude, float day, float time, float tilt,
                           float azimuth);

// One row as a CSV input or a timestamp gives it.
struct row_source {
    double time = 0.0;       // the solar time (a single value), or with clock the clock time
    double longitude = 0.0;  // with clock
    double utc_offset = 0.0; // with clock
    float latitude = 0.0f;
    float day = 0.0f;
    float tilt = 0.0f;
    float azimuth = 0.0f;
    std::int32_t date_serial = 0; // when dated
    solar::tracking code = solar::tracking::fix;
    bool dated = false;
    bool clock = false;
};

// A row at the site and on the surface of `table` (latitude, tilt, azimuth): its day,
// time, code and clock still to be set.
row_source site_row(const range_table& table);

// A row on `date`: its day of the year, and the date for the calendar's columns.
void set_row_date(row_source& row, const civil_date& date);

// Rows given one at a time, as often as a table goes through them: --at's timestamps,
// read again from their file each time, so that their memory stays flat.
class row_feed {
public:
    virtual ~row_feed() = default;
    // Hands every row to `take`, in order.
    virtual void each(const std::function<void(const row_source&)>& take) const = 0;
};

// Rows of a CSV input, or of timestamps (which a table repeats for each code).
struct source_table {
    std::vector<row_source> rows;
    std::vector<solar::tracking> codes; // empty: each row has its code
    solar::declination_method declination = solar::declination_method::cooper;
    // Rows from a feed instead of `rows`.
    std::shared_ptr<const row_feed> feed;
    std::uint64_t fed = 0; // how many rows the feed gives
    // Trackers and the site's horizon.
    surface_setup surfaces;
    // The exact sun of a calendar instant
    spa_frame spa;
};

// The rows of `table` (one pass, codes not counted), from its feed or its `rows`.
std::uint64_t source_count(const source_table& table);
void each_source(const source_table& table, const std::function<void(const row_source&)>& take);

// Everything of one row, in one place for every writer.
struct table_row {
    solar::input_set input; // as computed: the solar time, and the code's tilt and azimuth
    solar::results results;
    solar::sun_times sun_times;  // in solar time, or with clock in clock time
    solar::sun_position sun;     // when the writer asks for it
    double equation_of_time = 0; // minutes
    double clock_time = 0;       // hours, with clock
    double utc_offset = 0;       // hours, with clock
    civil_date date;             // when dated
    bool dated = false;
    bool clock = false;
    // The day's number in the table, from 1: the rows of one day, which share every value
    // but those of the time (and the sun's position), have the same.
    std::uint64_t day = 0;
    // Trackers, decomposition and the site's horizon.
    solar::tracked_surface surface; // of a track or dual row
    bool shaded = false;            // the sun up but behind the horizon line
    // Whether a weather row's DNI and DHI come from its GHI; unknown without weather.
    std::optional<bool> decomposed;
    // The exact sun of a calendar instant: with spa, every column of the sun (results,
    // sun, sun_times, equation_of_time, the solar time) is the SPA sun's, and the day's
    // events are spa_events'.
    bool spa = false;
    spa_day spa_events;
    solar::spa_sun spa_sun; // in double precision, as computed
    double solar_noon = 0;  // the transit, hours of the row's clock (or solar time)
    // A weather file's record: its values and the irradiance on the row's surface.
    bool from_weather = false;
    weather_values weather;
};

// Receives the rows in order.
class row_writer {
public:
    virtual ~row_writer() = default;
    // Whether the rows need the sun's position (the records do not).
    virtual bool wants_position() const { return true; }
    // Whether the rows need the exact sun's rise, transit and set of their day (costly
    // for a few rows a day).
    virtual bool wants_day_events() const { return true; }
    virtual void begin() = 0;
    virtual void row(const table_row& row) = 0;
    virtual void end() = 0;
};

class progress;

void write_rows(const range_table& table, row_writer& writer, progress& shown);
void write_rows(const source_table& table, row_writer& writer, progress& shown);

} // namespace table
