// The carpet: a column's value (poa_global unless another is asked) over the day of the
// year (across) and the hour of the day (up), each record a cell coloured by the scale
// of heat.hpp, with the sunrise and sunset lines over it and the hours with the sun
// behind the site's horizon in grey. The cells are a fixed grid of the days of one
// year's calendar by the records of a day, so the memory does not grow with the rows.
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

class carpet_grid {
public:
    // `slots` records a day (24 hourly, 1440 at one a minute).
    explicit carpet_grid(int slots);

    int slots() const { return slots_; }
    // `day` 0 to 365 on the leap calendar, `slot` 0 to slots() - 1; a later record of
    // the same cell replaces an earlier.
    void add(int day, int slot, double value, bool shaded);
    void sun_times(int day, double sunrise, double sunset);

    bool has(int day, int slot) const { return known_[index(day, slot)] != 0; }
    double value(int day, int slot) const { return values_[index(day, slot)]; }
    bool shaded(int day, int slot) const { return shaded_[index(day, slot)] != 0; }
    double sunrise(int day) const { return sunrise_[static_cast<std::size_t>(day)]; }
    double sunset(int day) const { return sunset_[static_cast<std::size_t>(day)]; }
    bool leap_day() const { return leap_day_; }
    // The least and greatest value of a cell; low > high when there is none.
    double low() const { return low_; }
    double high() const { return high_; }

private:
    std::size_t index(int day, int slot) const
    {
        return static_cast<std::size_t>(day) * static_cast<std::size_t>(slots_) +
               static_cast<std::size_t>(slot);
    }

    int slots_;
    std::vector<float> values_;
    std::vector<std::uint8_t> known_;
    std::vector<std::uint8_t> shaded_;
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
