// The curves of the day and year charts, held in bounded memory: a curve of any number
// of rows keeps, in each pixel column of its panel, only the first, last, lowest and
// highest of the points that fell there, and draws them in the order they came. The
// picture is the same as that of every point (each column's line reaches the same top
// and bottom and joins its neighbours where the rows did).
#pragma once

#include <cstdint>
#include <vector>

namespace table::chart {

struct curve_point {
    double x = 0; // data units of the varying input
    double y = 0;
};

// The points of one curve drawn in one way (in colour, or faint).
class column_curve {
public:
    // `columns` pixel columns over the data range [low, high].
    column_curve(int columns, double low, double high);

    int column_of(double x) const;
    // Points are added in the order they came.
    void add(double x, double y);
    bool used(int column) const
    {
        return !cells_.empty() && cells_[static_cast<std::size_t>(column)].used;
    }
    bool empty() const { return cells_.empty(); }
    int columns() const { return columns_; }

    // The column's kept points in the order they came, each once (at most four).
    int points_of(int column, curve_point (&points)[4]) const;

    // Whether `other` has points in the same columns, each of its kept values within
    // `tolerance` of this one's.
    bool matches(const column_curve& other, double tolerance) const;

    // Whether any point lies above `limit` (below it for `below`).
    bool beyond(int column, double limit, bool below) const;

private:
    // A column's points: their y, and their x as a fraction of the column (to 1/65535 of
    // a pixel, where the page shows a tenth); 28 bytes.
    struct cell {
        float y[4];         // first, low, high, last
        std::uint16_t x[4]; // the same
        bool used = false;
        bool low_first = true; // the low point came before the high one
    };

    int columns_;
    double low_;
    double per_column_;       // columns per data unit
    std::vector<cell> cells_; // made at the first point
};

// How a point of a series is drawn.
enum class ink : std::uint8_t { colour = 1, faint = 2 };

// One quantity of one series across the chart: its points in colour and faint, and in
// which columns each ink had points (also when faint points are not kept, so that the
// colour line breaks where they were).
class chart_curve {
public:
    chart_curve(int columns, double low, double high, bool keep_faint);

    void add(double x, double y, ink how);
    // A colour point drawn in the faint line as well, where the ink changes between two
    // rows of a continuous quantity: the faint line then reaches the colour one.
    void join(double x, double y);

    const column_curve& colour() const { return colour_; }
    const column_curve& faint() const { return faint_; }
    bool keeps_faint() const { return keep_faint_; }
    bool any(ink how) const;

    // Whether the line of `how` breaks between columns `from` and `to` (from < to, both
    // with points of `how`): a column between had points of the other ink only.
    bool breaks(ink how, int from, int to) const;

    // Whether the curves in colour are the same, in the same columns (column_curve::matches).
    bool matches(const chart_curve& other, double tolerance) const;

private:
    column_curve colour_;
    column_curve faint_;
    bool keep_faint_;
    std::vector<std::uint8_t> inks_; // per column, the inks that had points
};

} // namespace table::chart
