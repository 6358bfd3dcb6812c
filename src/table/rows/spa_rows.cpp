/*
 * Works out the exact sun for calendar instants and turns it into a row's incidence, solar time
 * and day events. A local day becomes a UTC interval, the events found in it are read back as
 * clock hours, and each instant's sun is computed separately from its site terms. ΔT and the clock
 * offset each come from the frame, which either fixes them or leaves them to the month and the
 * zone. The memo shares walked grids between callers under one lock.
 */
#include "table/rows/spa_rows.hpp"

#include "solar/delta_t.hpp"
#include "table/values/dates.hpp"

#include <cmath>
#include <numbers>

namespace table {

namespace {

constexpr double day_seconds = 86400.0;
constexpr double radian = std::numbers::pi / 180.0;

// The offset of the row's clock at `utc`: the zone's, or the fixed one.
std::int32_t offset_at(const spa_frame& frame, double utc, std::int32_t fixed_seconds)
{
    if (!frame.zone)
        return fixed_seconds;
    return zones::offset_at(*frame.zone, static_cast<std::int64_t>(std::floor(utc))).seconds;
}

} // namespace

double delta_t_at(const spa_frame& frame, double unix_seconds)
{
    if (frame.delta_t)
        return *frame.delta_t;
    civil_date date = date_of(static_cast<std::int64_t>(std::floor(unix_seconds / day_seconds)));
    return solar::espenak_meeus_delta_t(date.year, date.month);
}

spa_day spa_day_of(const spa_frame& frame, std::int64_t local_day, std::int32_t offset_seconds,
                   double latitude, double longitude, solar::spa_knots& knots)
{
    // Local midnight in UTC is the local day less the offset: day 1 at UTC+1 begins at 86400 -
    // 3600 = 82800.
    double begin = static_cast<double>(local_day) * day_seconds - offset_seconds;
    double end = begin + day_seconds;
    // With a zone the span replaces both ends, since a day on which the clocks change does not
    // last 86400 seconds.
    if (frame.zone) {
        zones::utc_interval span = zones::day_span(*frame.zone, local_day);
        begin = static_cast<double>(span.begin);
        end = static_cast<double>(span.end);
    }
    return spa_day_in_clock(frame,
                            solar::sun_events_between(begin, end, latitude, longitude,
                                                      delta_t_at(frame, (begin + end) / 2), &knots),
                            local_day, offset_seconds);
}

spa_day spa_day_in_clock(const spa_frame& frame, const solar::sun_events& events,
                         std::int64_t local_day, std::int32_t offset_seconds)
{
    spa_day day;
    day.events = events;
    double midnight = static_cast<double>(local_day) * day_seconds;
    // Each event takes the offset at its own instant, but hours count from the nominal local
    // midnight: on day 0 at UTC+1, 18000 s reads (18000 + 3600) / 3600 = 6.
    auto clock_hours = [&](double utc) {
        return (utc + offset_at(frame, utc, offset_seconds) - midnight) / 3600.0;
    };
    day.sunrise = clock_hours(day.events.sunrise);
    day.transit = clock_hours(day.events.transit);
    day.sunset = clock_hours(day.events.sunset);
    return day;
}

spa_row_sun spa_row_sun_at(const solar::spa_instant& instant, const solar::spa_site_terms& site,
                           const spa_surface& surface)
{
    spa_row_sun row;
    row.sun = solar::spa_sun_at(instant, site);
    if (surface.code == 0) {
        row.incidence = solar::spa_incidence(row.sun, surface.tilt, surface.azimuth);
    } else {
        // A horizontal axis turns its surface towards the sun's component across the axis:
        // cos θ = sqrt(1 - s²), s the sun's direction cosine along the axis.
        double z = row.sun.zenith * radian;
        double a = row.sun.azimuth * radian;
        // The sign of this component does not matter, as it is squared. With zenith 60 and azimuth
        // 90, code 1 gives an incidence of 0 and code 2 gives 60.
        double along = surface.code == 1 ? std::sin(z) * std::cos(a) : std::sin(z) * std::sin(a);
        double c = std::sqrt(std::fmax(0.0, 1.0 - along * along));
        row.incidence = std::acos(std::fmin(1.0, c)) / radian;
    }
    row.solar_time = spa_solar_time(instant.jd, site.longitude, instant.equation_of_time);
    return row;
}

double spa_solar_time(double jd, double longitude, double equation_of_time)
{
    double days = jd - 0.5; // from 0 h UT
    double hours = (days - std::floor(days)) * 24.0 + longitude / 15.0 + equation_of_time / 60.0;
    // Wraps into one day, negative sums included: 12 h UT at longitude 180 with E = 0 gives 24,
    // hence 0.
    return hours - 24.0 * std::floor(hours / 24.0);
}

instant_memo::instants instant_memo::over(double first, double step, long long count,
                                          double delta_t)
{
    // Held during the walk too, so threads wanting the same grid walk it once.
    std::lock_guard<std::mutex> hold(mutex_);
    auto key = std::make_tuple(first, step, count, delta_t);
    auto found = kept_.find(key);
    if (found != kept_.end())
        return found->second;
    // A refused grid leaves the total unchanged, so a smaller one may still fit; callers must
    // handle null.
    if (held_ + static_cast<std::size_t>(count) > most_held)
        return nullptr;
    auto walked = std::make_shared<std::vector<solar::spa_instant>>();
    walked->reserve(static_cast<std::size_t>(count));
    solar::spa_instants walk = solar::spa_instants_over(first, step, count, delta_t);
    for (solar::spa_instant next; solar::next_instant(walk, next);)
        walked->push_back(next);
    held_ += walked->size();
    return kept_.emplace(key, std::move(walked)).first->second;
}

} // namespace table
