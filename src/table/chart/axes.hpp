// The axes of the charts: the mapping of data values to the page, and the ticks of
// hours, days of the year, dates, angles and Rb, with their labels.
#pragma once

#include "table/values/dates.hpp"

#include <string>
#include <vector>

namespace table::chart {

// A linear mapping of data values onto the page: data_low lands on page_low.
struct scale {
    double data_low = 0;
    double data_high = 1;
    double page_low = 0;
    double page_high = 1;

    double at(double value) const
    {
        return page_low + (value - data_low) / (data_high - data_low) * (page_high - page_low);
    }
};

struct tick {
    double value = 0;
    std::string label;  // may be empty: a tick and a grid line without a label
    bool minor = false; // a tick mark without a grid line
};

struct axis_ticks {
    std::vector<tick> ticks;
    // Labels that name the stretch from one tick to the next (months, years), given
    // at the middle of the stretch's part within the axis; a second row when both
    // kinds are there.
    std::vector<tick> bands;
    std::vector<tick> outer_bands;
};

// A range of values drawn on an axis, with the step of its ticks.
struct tick_range {
    double low = 0;
    double high = 1;
    double step = 1;
};

// Angles from 0 to the next multiple of 15 degrees above `largest` (at most 90 but
// for a larger `largest`), ticks every 15 or 30 degrees.
tick_range angle_range(double largest);

// Which round steps an axis takes.
enum class round_steps {
    with_quarters, // 1, 2, 2.5 and 5 times a power of ten
    one_two_five,  // 1, 2 and 5 times a power of ten
};

// From `low` to the next round value above `largest`, with at most about six steps.
tick_range round_range(double low, double largest, round_steps kind = round_steps::with_quarters);

// The same steps for a range given whole: ticks at the round values within it.
tick_range ticks_within(double low, double high);

// Ticks at the multiples of `range.step` from low to high, labelled with their value
// and `unit`.
axis_ticks value_ticks(const tick_range& range, const std::string& unit);

// Hours of a day: every quarter hour up to every 12 hours, at most 12 intervals.
axis_ticks hour_ticks(double low, double high);

// Days of the year (1 is 1 January): month ticks and names over a longer range (of a
// leap year when `leap`), day numbers over a short one.
axis_ticks day_of_year_ticks(double low, double high, bool leap);

// Days since 1970-01-01, with a fraction for the time of day: hours over a few days,
// dates over a few months, months over a few years, years beyond.
axis_ticks date_ticks(double low, double high);

// "Jan" to "Dec".
const char* month_name(int month);

// "27 Feb".
std::string day_and_month(int day, int month);

// 0 to 99 as two digits: "07".
std::string two_digits(int value);

// "2026-06-21".
std::string date_text(const civil_date& date);

// Days since 1970-01-01 with the fraction of a day, to the minute: "2026-06-21 06:30".
std::string moment_text(double at);

// A standard time as "UTC", "UTC+5:30" or "UTC\u22126".
std::string offset_text(double hours_ahead);

} // namespace table::chart
