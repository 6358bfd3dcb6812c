#include "table/rows/sun_of_instant.hpp"

#include "solar/delta_t.hpp"
#include "table/values/dates.hpp"

#include <cmath>

namespace table {

double delta_t_of_instant(double unix_seconds)
{
    civil_date date = date_of(static_cast<std::int64_t>(std::floor(unix_seconds / 86400.0)));
    return solar::espenak_meeus_delta_t(date.year, date.month);
}

solar::spa_sun sun_of_instant(double unix_seconds, const solar::spa_site_terms& site)
{
    solar::spa_instant instant =
        solar::spa_instant_at(unix_seconds, delta_t_of_instant(unix_seconds));
    return solar::spa_sun_at(instant, site);
}

} // namespace table

namespace table {

double site_sun::delta_t_at(double unix_seconds)
{
    if (delta_t_)
        return *delta_t_;
    double day = std::floor(unix_seconds / 86400.0);
    if (day != delta_t_day_) {
        delta_t_of_day_ = delta_t_of_instant(unix_seconds);
        delta_t_day_ = day;
    }
    return delta_t_of_day_;
}

solar::spa_sun site_sun::at(double unix_seconds)
{
    // The knots serve any instant, on the file's grid or off it (the parts of intervals
    // after sunrise and before sunset), in time order or not: one full evaluation of the
    // slow terms a day, within 1e-8 degree of sun_of_instant's sun.
    solar::spa_instant instant =
        solar::spa_instant_at(unix_seconds, delta_t_at(unix_seconds), &knots_);
    return solar::spa_sun_at(instant, site_);
}

solar::sun_events site_sun::events_between(double begin, double end)
{
    return solar::sun_events_between(begin, end, site_.latitude, site_.longitude, delta_t_at(begin),
                                     &knots_);
}

} // namespace table
