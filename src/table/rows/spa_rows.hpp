// The sun of a row that is a calendar instant, by the Solar Position Algorithm: its
// position at the instant, and the sunrise, transit and sunset of the row's local day
// in the row's civil time.
#pragma once

#include "solar/spa.hpp"
#include "solar/sun_events.hpp"
#include "zones/zone.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

namespace table {

enum class position_method { textbook, spa };

// Which instant a clock time names where the clocks skip it or show it twice.
enum class tz_fold { earlier, later };

// Times as whole seconds of a clock: first, first + step, ... up to last; single for
// one time (-t).
struct clock_seconds {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t step = 1;
    bool single = false;
};

// What the command line says of the sun of calendar instants and of the site's clock.
struct spa_frame {
    // For rows that are calendar instants (the command line's default is spa).
    position_method method = position_method::textbook;
    bool method_given = false;    // --position named it
    double elevation = 0;         // metres
    bool elevation_given = false; // --elevation, over a weather file's header
    double pressure = 1013.25;    // millibars
    double temperature = 12;      // degrees Celsius
    bool refraction = true;
    std::optional<double> delta_t; // seconds; else Espenak and Meeus for the instant
    // The site's civil time with daylight saving (--tz); shared, read only, by every row.
    std::shared_ptr<const zones::zone> zone;
    std::optional<tz_fold> fold; // --tz-fold
};

// ΔT for an instant (Unix seconds, UTC): the one given, or Espenak and Meeus for its
// month.
double delta_t_at(const spa_frame& frame, double unix_seconds);

// A local day's sunrise, transit and sunset in its own clock hours (from its midnight;
// a time past a change of the clocks reads in the offset then in force).
struct spa_day {
    solar::sun_events events;
    double sunrise = 0; // clock hours of the day
    double transit = 0;
    double sunset = 0;
};

// The events of the local day `local_day` (days from 1970-01-01) at the site, its clock
// the zone's or, without one, UTC + offset_seconds; the sun of the days around from
// `knots` (kept for the next days and the rows).
spa_day spa_day_of(const spa_frame& frame, std::int64_t local_day, std::int32_t offset_seconds,
                   double latitude, double longitude, solar::spa_knots& knots);

// The events of `local_day` found elsewhere (a weather file's days), in its clock hours.
spa_day spa_day_in_clock(const spa_frame& frame, const solar::sun_events& events,
                         std::int64_t local_day, std::int32_t offset_seconds);

// The SPA sun of one row, and what the table's columns take from it.
struct spa_row_sun {
    solar::spa_sun sun;
    double incidence = 0;  // degrees, on the row's surface or tracker
    double solar_time = 0; // apparent solar time, hours 0 to 24
};

// The surface a row's incidence is on: its tracking code's axis or a fixed tilt and
// azimuth (from south, west positive).
struct spa_surface {
    int code = 0; // 0 fixed, 1 a north-south axis (tracks east-west), 2 an east-west axis
    double tilt = 0;
    double azimuth = 0;
};

spa_row_sun spa_row_sun_at(const solar::spa_instant& instant, const solar::spa_site_terms& site,
                           const spa_surface& surface);

// The apparent solar time, hours 0 to 24, at Julian day `jd` (UT) and `longitude`
// (degrees east), the equation of time E in minutes: UT + longitude / 15 + E / 60.
double spa_solar_time(double jd, double longitude, double equation_of_time);

// The instants of day grids, walked once and shared by every site and surface that has
// the same grid: the same bits as walking it again, as the walk is the same from the
// same start. Safe to use from many threads.
class instant_memo {
public:
    using instants = std::shared_ptr<const std::vector<solar::spa_instant>>;
    // Those of spa_instants_over(first, step, count, delta_t), in order; null once the
    // memo holds its most.
    instants over(double first, double step, long long count, double delta_t);

    static constexpr std::size_t most_held = 262'144; // instants, about 46 MB

private:
    std::mutex mutex_;
    std::map<std::tuple<double, double, long long, double>, instants> kept_;
    std::size_t held_ = 0;
};

} // namespace table
