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

namespace {

// The walker evaluates every instant in full from 45 minutes on; at half an hour its
// instants share the slow terms, so an hourly file takes every other instant of a
// half-hour grid.
constexpr double longest_walked_step = 1800.0;

// How many grid instants a record may skip (a gap in the file) before the walker
// starts again where it resumes.
constexpr long long most_skipped = 8;

} // namespace

solar::spa_sun site_sun::at(double unix_seconds, double step, bool on_grid)
{
    if (!on_grid)
        return sun_of_instant(unix_seconds, site_);
    double delta_t = delta_t_of_instant(unix_seconds);
    // The Solar Position Algorithm's own walker over a regular grid: its slow terms (the
    // Earth's series and nutation) come from a parabola through knots three hours
    // apart, within 1e-9 degree of the terms, and the sun within 1e-8 degree.
    double grid = step;
    while (grid > longest_walked_step)
        grid /= 2.0;
    bool joins = walking_ && walk_.delta_t == delta_t && walk_.step == grid;
    long long k = 0;
    if (joins) {
        double steps = (unix_seconds - walk_.first) / grid;
        k = static_cast<long long>(std::llround(steps));
        joins = walk_.first + static_cast<double>(k) * grid == unix_seconds && k >= walk_.index &&
                k - walk_.index <= most_skipped;
    }
    if (!joins) {
        walk_ = solar::spa_instants_over(unix_seconds, grid, 1LL << 40, delta_t);
        walking_ = true;
        k = 0;
    }
    solar::spa_instant instant;
    while (walk_.index <= k)
        solar::next_instant(walk_, instant);
    return solar::spa_sun_at(instant, site_);
}

} // namespace table
