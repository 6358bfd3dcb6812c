// The carpet: a column's value (poa_global unless another is asked) over the day of the
// year (across) and the hour of the day (up), each record a cell coloured by the scale
// of heat.hpp, with the sunrise and sunset lines over it and the hours with the sun
// behind the site's horizon in grey. The cells are a fixed grid of the days of one
// year's calendar by at most 144 parts of a day, so the memory does not grow with the
// rows.
#pragma once

#include "table/chart/chart_options.hpp"
#include "table/chart/svg_document.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace table::chart {

// The days of a leap year's calendar: 29 February is day 60 of 366 and drawn only
// where a record falls on it.
inline constexpr int calendar_days = 366;

// The cells as drawn: a day holds at most 144 of them (ten minutes each; the page has no
// more pixels for them), each the mean of the records that fall in it, so the memory is
// the same whatever the records' interval.
class carpet_grid {
public:
    // `slots` records a day (24 hourly, 1440 at one a minute).
    explicit carpet_grid(int slots);

    int slots() const { return slots_; }
    int rows() const { return rows_; }
    // The hours of a day one row of cells covers.
    double row_hours() const { return hours_; }
    // `day` 0 to 365 on the leap calendar, `slot` 0 to slots - 1.
    void add(int day, int slot, double value, bool shaded);
    void sun_times(int day, double sunrise, double sunset);

    bool has(int day, int row) const { return cells_[index(day, row)].count != 0; }
    double mean(int day, int row) const
    {
        const cell& c = cells_[index(day, row)];
        return c.sum / c.count;
    }
    // The sun behind the horizon in most of the cell's records.
    bool shaded(int day, int row) const
    {
        const cell& c = cells_[index(day, row)];
        return 2 * c.shaded > c.count;
    }
    double sunrise(int day) const { return sunrise_[static_cast<std::size_t>(day)]; }
    double sunset(int day) const { return sunset_[static_cast<std::size_t>(day)]; }
    bool leap_day() const { return leap_day_; }
    // The least and greatest value of a record; low > high when there is none.
    double low() const { return low_; }
    double high() const { return high_; }

private:
    struct cell {
        double sum = 0;
        std::uint32_t count = 0;
        std::uint32_t shaded = 0;
    };

    std::size_t index(int day, int row) const
    {
        return static_cast<std::size_t>(day) * static_cast<std::size_t>(rows_) +
               static_cast<std::size_t>(row);
    }

    int slots_;
    int group_; // records to a cell
    int rows_;
    double hours_;
    std::vector<cell> cells_;
    std::array<double, calendar_days> sunrise_;
    std::array<double, calendar_days> sunset_;
    bool leap_day_ = false;
    double low_ = 1;
    double high_ = 0;
};

struct carpet_facts {
    std::string place;  // "latitude 52.3°, longitude 4.77°"
    std::string period; // "2023", "a typical year"
    std::string column; // "poa_global"
    std::string unit;   // "W/m²"
    const carpet_grid& grid;
};

void draw_carpet(svg_document& svg, const carpet_facts& facts, chart_size size);

} // namespace table::chart
