// Rows from a weather file, one per record and surface, streamed as the file is read:
// the record's interval, where in it the sun's position is taken, the sun at that
// instant and the irradiance on each surface by the chosen sky model.
#pragma once

#include "table/rows/decomposition.hpp"
#include "table/rows/horizon_sky.hpp"
#include "table/rows/spa_rows.hpp"

#include "irradiance/sky.hpp"
#include "solar/geometry.hpp"
#include "solar/spa.hpp"
#include "solar/sun_events.hpp"
#include "solar/tracker.hpp"
#include "table/rows/rows.hpp"
#include "table/rows/sun_of_instant.hpp"
#include "table/rows/weather_values.hpp"
#include "weather/reader.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace table {

// The site, the surfaces and the model of a weather table, the file's header already
// overridden by the command line.
struct weather_table {
    float latitude = 0.0f;
    double longitude = 0.0;
    double elevation = 0.0;
    std::optional<double> utc_offset;   // of the labels, over the records' own
    double header_offset = 0.0;         // of the labels where a record has none
    std::optional<double> local_offset; // of the site's standard time, when the file says
    std::vector<weather_surface> surfaces;
    irradiance::sky_model sky = irradiance::sky_model::perez;
    std::optional<double> albedo;                 // over the records' own
    std::optional<weather::label_position> label; // over the file's convention
    solar::declination_method declination = solar::declination_method::cooper;
    std::string file; // the name its messages give
    // DNI and DHI from GHI: for a file that has GHI only, or every record when forced.
    decompose_choice decompose;
    bool ghi_only = false;
    // The axis of the track surfaces.
    solar::tracker_axis axis;
    // Whether the rows' columns of the sun show the SPA sun the irradiance is worked out
    // with (spa), or the dialogue's geometry at its solar time (textbook).
    position_method position = position_method::spa;
    // The command line's air, refraction and ΔT for that sun.
    spa_frame air;
    // The site's horizon, which shades the beam and hides part of the sky.
    std::optional<irradiance::horizon_profile> horizon;
};

// A record's interval in UTC, Unix seconds [begin, end).
struct record_interval {
    double begin = 0.0;
    double end = 0.0;
};

// The interval a record's label stands for, the label at `utc_offset` hours.
record_interval interval_of(const weather::record& record, double utc_offset,
                            weather::label_position label);

// Where the sun's position is taken in an interval: its middle, or in the interval that
// holds the day's sunrise the middle of its part after sunrise, in the one that holds
// sunset the middle of its part before sunset.
double position_instant(const record_interval& interval, const solar::sun_events& day);

// The local date and clock time of an instant at an offset of `offset_minutes`.
local_instant local_of(double unix_seconds, int offset_minutes);

// The events of one local day, found once for the records it holds.
struct kept_day {
    std::int64_t serial = 0; // days from 1970-01-01 in the day's clock
    int offset_minutes = 0;
    bool known = false;
    solar::sun_events events;
};

// The part of a record's rows that its surfaces share: its interval, the instant of the
// sun's position, the sun there and the file's values; then a row's values on a surface.
class weather_record_rows {
public:
    explicit weather_record_rows(const weather_table& table);

    // Takes the next record; false when it lacks GHI, DNI or DHI. A value beyond what
    // the table writes (1e9 in magnitude) is refused as a usage_error.
    bool take(const weather::record& record);
    // The record's values, as every surface's row starts from them.
    const weather_values& values() const { return values_; }
    // The record's row on a surface, for the row's day and clock: the instant of the
    // sun's position as a local clock time.
    row_source source(const weather_surface& surface) const;
    // The record's SPA sun with the incidence (degrees) on a row's surface, and its
    // apparent solar time.
    spa_row_sun sun_with(double incidence) const { return {sun_, incidence, solar_time_}; }
    // The sunrise, transit and sunset of the row's local day, in the row's clock.
    const spa_day& row_day() const { return row_day_; }
    // The table's surface number `surface` at the record's sun: a fixed one as it stands,
    // ns and ew turned about a horizontal axis without limit, track about its axis, dual
    // facing the sun.
    solar::tracked_surface surface_at_sun(std::size_t surface) const;
    // The record's part of `row` on the table's surface number `surface`, the light on
    // `lit` (the same surface at the record's sun): its values, the irradiance and, with
    // a horizon, whether the sun is behind it.
    void fill(table_row& row, std::size_t surface, const solar::tracked_surface& lit);

private:
    const solar::sun_events& day_of(kept_day& kept, double unix_seconds, int offset_minutes);
    double sky_share(std::size_t surface, const solar::tracked_surface& lit);

    const weather_table& table_;
    site_sun sun_at_;
    solar::single_axis_tracker north_south_;
    solar::single_axis_tracker east_west_;
    solar::single_axis_tracker tracker_; // of the track surfaces
    kept_day site_day_;                  // the site's own day (sunrise and sunset)
    kept_day row_day_events_;            // the row's clock's day, where its offset differs
    spa_day row_day_;
    weather_values values_;
    solar::spa_sun sun_;
    double solar_time_ = 0.0;
    bool complete_ = false;
    std::optional<bool> decomposed_;
    // With a horizon: each fixed surface's share of the sky, and the shares of the
    // trackers' rotations and of the dual surfaces.
    std::vector<double> fixed_shares_;
    std::optional<sky_view_shares> north_south_shares_, east_west_shares_, tracker_shares_,
        facing_shares_;
};

struct weather_counts {
    std::uint64_t records = 0;
    std::uint64_t missing = 0; // records without GHI, DNI or DHI
};

// Every record of `records`, for each surface of `table` in turn, to `writer`.
weather_counts write_rows(weather::reader& records, const weather_table& table, row_writer& writer,
                          progress& shown);

} // namespace table
