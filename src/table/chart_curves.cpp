/*
 * Thins a curve to at most four points a column, so that a long series keeps its outline with few
 * points to draw. A column_curve files an added point under its column and keeps the first,
 * lowest, highest and last there; points_of hands them back for drawing. A chart_curve pairs a
 * colour and a faint curve over the same columns and marks in inks_ which inks touched a column.
 * Points must be added in drawing order, since the latest one added counts as the last.
 */
#include "table/chart_curves.hpp"

#include <algorithm>
#include <cmath>

namespace table {

// With 48 columns over 0 to 24, per_column_ is 2, so x = 12.3 falls in column 24. An empty range
// gives 0, which puts its points in column 0.
column_curve::column_curve(int columns, double low, double high)
    : columns_(std::max(columns, 1)), low_(low),
      per_column_(high > low ? columns_ / (high - low) : 0.0)
{
}

int column_curve::column_of(double x) const
{
    // An x equal to the high end comes out as columns_, one too many; the clamp moves it into the
    // last column.
    double at = std::floor((x - low_) * per_column_);
    return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(columns_ - 1)));
}

void column_curve::add(double x, double y, std::uint32_t order)
{
    if (cells_.empty())
        cells_.resize(static_cast<std::size_t>(columns_));
    cell& c = cells_[static_cast<std::size_t>(column_of(x))];
    kept point{static_cast<float>(x - low_), static_cast<float>(y)};
    if (c.order_low == unused) {
        c = {point, point, point, point, order, order};
        return;
    }
    c.last = point;
    if (point.y < c.low.y) {
        c.low = point;
        c.order_low = order;
    }
    if (point.y > c.high.y) {
        c.high = point;
        c.order_high = order;
    }
}

int column_curve::points_of(int column, curve_point (&points)[4]) const
{
    const cell& c = cells_[static_cast<std::size_t>(column)];
    // On a tie, as in a column with a single point, the low goes first; the loop below then drops
    // a point that repeats its neighbour.
    bool low_first = c.order_low <= c.order_high;
    const kept* in_order[4] = {&c.first, low_first ? &c.low : &c.high, low_first ? &c.high : &c.low,
                               &c.last};
    int count = 0;
    const kept* before = nullptr;
    for (const kept* p : in_order) {
        if (before && p->x == before->x && p->y == before->y)
            continue;
        points[count++] = {low_ + p->x, p->y};
        before = p;
    }
    return count;
}

bool column_curve::matches(const column_curve& other, double tolerance) const
{
    if (empty() || other.empty())
        return empty() && other.empty();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const cell& a = cells_[i];
        const cell& b = other.cells_[i];
        if ((a.order_low == unused) != (b.order_low == unused))
            return false;
        if (a.order_low == unused)
            continue;
        for (auto [p, q] : {std::pair{a.first, b.first}, std::pair{a.low, b.low},
                            std::pair{a.high, b.high}, std::pair{a.last, b.last}})
            if (std::fabs(p.y - q.y) > tolerance)
                return false;
    }
    return true;
}

bool column_curve::beyond(int column, double limit, bool below) const
{
    const cell& c = cells_[static_cast<std::size_t>(column)];
    return below ? c.low.y < limit : c.high.y > limit;
}

chart_curve::chart_curve(int columns, double low, double high, bool keep_faint)
    : colour_(columns, low, high), faint_(columns, low, high), keep_faint_(keep_faint),
      inks_(static_cast<std::size_t>(colour_.columns()), 0)
{
}

void chart_curve::add(double x, double y, ink how, std::uint32_t order)
{
    inks_[static_cast<std::size_t>(colour_.column_of(x))] |= static_cast<std::uint8_t>(how);
    if (how == ink::colour)
        colour_.add(x, y, order);
    else if (keep_faint_)
        faint_.add(x, y, order);
}

void chart_curve::join(double x, double y, std::uint32_t order)
{
    if (keep_faint_)
        faint_.add(x, y, order);
}

bool chart_curve::any(ink how) const
{
    return std::any_of(inks_.begin(), inks_.end(), [how](std::uint8_t inks) {
        return (inks & static_cast<std::uint8_t>(how));
    });
}

bool chart_curve::breaks(ink how, int from, int to) const
{
    // A column without ink does not break the line; one strictly between the two ends that has
    // ink, but none of this one, does.
    for (int column = from + 1; column < to; ++column)
        if (inks_[static_cast<std::size_t>(column)] != 0 &&
            !(inks_[static_cast<std::size_t>(column)] & static_cast<std::uint8_t>(how)))
            return true;
    return false;
}

bool chart_curve::matches(const chart_curve& other, double tolerance) const
{
    return inks_ == other.inks_ && colour_.matches(other.colour_, tolerance) &&
           faint_.matches(other.faint_, tolerance);
}

} // namespace table
