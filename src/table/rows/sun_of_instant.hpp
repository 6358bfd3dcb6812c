// The sun of an instant at a site, by the Solar Position Algorithm, with ΔT for the
// instant's month.
#pragma once

#include "solar/spa.hpp"

namespace table {

// `unix_seconds` in UTC; the site prepared once by solar::prepare_site.
solar::spa_sun sun_of_instant(double unix_seconds, const solar::spa_site_terms& site);

// ΔT (seconds) for the month of an instant.
double delta_t_of_instant(double unix_seconds);

} // namespace table
