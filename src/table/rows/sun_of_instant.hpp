// The sun of an instant at a site, by the Solar Position Algorithm, with ΔT for the
// instant's month.
#pragma once

#include "solar/spa.hpp"
#include "solar/sun_events.hpp"

#include <optional>

namespace table {

// `unix_seconds` in UTC; the site prepared once by solar::prepare_site.
solar::spa_sun sun_of_instant(double unix_seconds, const solar::spa_site_terms& site);

// ΔT (seconds) for the month of an instant.
double delta_t_of_instant(double unix_seconds);

// The sun at one site over instants in time order, most of them the middles of a weather
// file's intervals, a regular grid.
class site_sun {
public:
    // ΔT the one given, else that of each instant's month.
    explicit site_sun(const solar::spa_site_terms& site,
                      std::optional<double> delta_t = std::nullopt)
        : site_(site), delta_t_(delta_t)
    {
    }

    // The sun at `unix_seconds`; within 1e-8 degree of sun_of_instant's.
    solar::spa_sun at(double unix_seconds);

    // The sunrise, transit and sunset within [begin, end) (Unix seconds, UTC), ΔT that of
    // `begin`'s month, the sun of the days around from the same knots as the sun's.
    solar::sun_events events_between(double begin, double end);

private:
    // ΔT at `unix_seconds`: the one given, else its month's, kept for the UTC day last
    // asked about (ΔT is a function of the day, so a day's instants share it).
    double delta_t_at(double unix_seconds);

    solar::spa_site_terms site_;
    std::optional<double> delta_t_;
    solar::spa_knots knots_;
    double delta_t_day_ = -1e300; // the UTC day (Unix days) of delta_t_of_day_
    double delta_t_of_day_ = 0;
};

} // namespace table
