/*
 * Reduces curves of any length to a few points per pixel column and answers questions about what
 * was kept. chart_curve passes colour points to one column_curve and faint ones, where kept, to
 * another, and marks the ink of each point in its column. The order of the calls matters, since it
 * decides which point is last and whether the low or the high came first.
 */
#include "table/chart/curves.hpp"

#include <algorithm>
#include <cmath>

namespace table::chart {

column_curve::column_curve(int columns, double low, double high)
    : columns_(std::max(columns, 1)), low_(low),
      per_column_(high > low ? columns_ / (high - low) : 0.0)
{
}

int column_curve::column_of(double x) const
{
    // x equal to the upper end gives columns_, one too many, and is clamped into the last column,
    // as are values outside the range into the nearest one.
    double at = std::floor((x - low_) * per_column_);
    return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(columns_ - 1)));
}

void column_curve::add(double x, double y)
{
    if (cells_.empty())
        cells_.resize(static_cast<std::size_t>(columns_));
    int column = column_of(x);
    cell& c = cells_[static_cast<std::size_t>(column)];
    double within = std::clamp((x - low_) * per_column_ - column, 0.0, 1.0);
    auto at = static_cast<std::uint16_t>(std::lround(within * 65535));
    auto value = static_cast<float>(y);
    if (!c.used) {
        c = {{value, value, value, value}, {at, at, at, at}, true, true};
        return;
    }
    c.y[3] = value;
    c.x[3] = at;
    if (value < c.y[1]) {
        c.y[1] = value;
        c.x[1] = at;
        // A new low is later than the high held so far, and a new high later than the low. The
        // values 3, 1, 5 set this to false at 1 and back to true at 5.
        c.low_first = false;
    }
    if (value > c.y[2]) {
        c.y[2] = value;
        c.x[2] = at;
        c.low_first = true;
    }
}

int column_curve::points_of(int column, curve_point (&points)[4]) const
{
    const cell& c = cells_[static_cast<std::size_t>(column)];
    const int order[4] = {0, c.low_first ? 1 : 2, c.low_first ? 2 : 1, 3};
    int count = 0;
    int before = -1;
    for (int i : order) {
        // A point holding several roles is given once: 3, 1, 5 yields three points, as 5 is both
        // high and last.
        if (before >= 0 && c.x[i] == c.x[before] && c.y[i] == c.y[before])
            continue;
        points[count++] = {low_ + (column + c.x[i] / 65535.0) / per_column_, c.y[i]};
        before = i;
    }
    return count;
}

// Both curves need the same number of columns, since the cells are compared index by index.
bool column_curve::matches(const column_curve& other, double tolerance) const
{
    if (empty() || other.empty())
        return empty() && other.empty();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const cell& a = cells_[i];
        const cell& b = other.cells_[i];
        if (a.used != b.used)
            return false;
        for (std::size_t k = 0; a.used && k < 4; ++k)
            if (std::fabs(a.y[k] - b.y[k]) > tolerance)
                return false;
    }
    return true;
}

// Ask only about a column where used() holds: before the first point there are no cells to read.
bool column_curve::beyond(int column, double limit, bool below) const
{
    const cell& c = cells_[static_cast<std::size_t>(column)];
    return below ? c.y[1] < limit : c.y[2] > limit;
}

chart_curve::chart_curve(int columns, double low, double high, bool keep_faint)
    : colour_(columns, low, high), faint_(columns, low, high), keep_faint_(keep_faint),
      inks_(static_cast<std::size_t>(colour_.columns()), 0)
{
}

void chart_curve::add(double x, double y, ink how)
{
    inks_[static_cast<std::size_t>(colour_.column_of(x))] |= static_cast<std::uint8_t>(how);
    if (how == ink::colour)
        colour_.add(x, y);
    else if (keep_faint_)
        faint_.add(x, y);
}

// inks_ stays unmarked, so a joining point does not count as faint in any() or breaks().
void chart_curve::join(double x, double y)
{
    if (keep_faint_)
        faint_.add(x, y);
}

bool chart_curve::any(ink how) const
{
    return std::any_of(inks_.begin(), inks_.end(), [how](std::uint8_t inks) {
        return (inks & static_cast<std::uint8_t>(how));
    });
}

bool chart_curve::breaks(ink how, int from, int to) const
{
    // A column without points does not break the line, and neighbouring columns have none between
    // them.
    for (int column = from + 1; column < to; ++column)
        if (inks_[static_cast<std::size_t>(column)] != 0 &&
            !(inks_[static_cast<std::size_t>(column)] & static_cast<std::uint8_t>(how)))
            return true;
    return false;
}

bool chart_curve::matches(const chart_curve& other, double tolerance) const
{
    return colour_.matches(other.colour_, tolerance);
}

} // namespace table::chart
