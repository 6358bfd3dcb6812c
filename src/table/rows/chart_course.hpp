// What a chart needs to know of its rows: which input it follows and over what range,
// one way for every kind of rows (a range table, a CSV input, timestamps).
#pragma once

#include "table/rows/rows.hpp"

#include <string_view>

namespace table {

struct chart_course {
    bool over_time = true; // else over the day
    double x_low = 0.0;    // the varying input's least and greatest value
    double x_high = 0.0;
};

// A chart follows one input: the day or the time, not both and not neither.
inline constexpr std::string_view one_input_varies =
    "the chart needs exactly one of the day and the time to vary";
inline bool exactly_one_varies(bool day_varies, bool time_varies)
{
    return day_varies != time_varies;
}

// The course of a range table: over the time when its times vary, from the first to the
// last (as the geometry takes them), else over its days, first to last (a date's serial,
// serial_of, where the days are dates).
chart_course course_of(const range_table& table);

// The course of timestamps: over time, from the earliest to the latest moment, each in
// days since 1970-01-01 (serial_of) plus its clock time as a fraction of the day.
chart_course moments_of(const source_table& table);

} // namespace table
