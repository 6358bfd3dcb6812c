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
