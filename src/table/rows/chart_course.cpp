/*
 * Finds the ends of a chart's x axis, from a range table's bounds or by one pass over timestamp
 * rows.
 */
#include "table/rows/chart_course.hpp"

#include <algorithm>

namespace table {

chart_course course_of(const range_table& table)
{
    if (table.times.count > 1)
        return {true, range_value(decimal_text(table.times.range.from)),
                range_value(decimal_text(table.times.range.to))};
    const day_axis& days = table.days;
    // The first day is counted: 10 days from 100 by 2 end at 118.
    auto last = days.first + days.step * static_cast<std::int64_t>(days.count - 1);
    return {false, static_cast<double>(days.first), static_cast<double>(last)};
}

chart_course moments_of(const source_table& table)
{
    chart_course course;
    bool first = true;
    each_source(table, [&](const row_source& row) {
        double at = row.date_serial + row.time / 24;
        // The first row sets both ends, else the initial 0 would stay in the range.
        course.x_low = first ? at : std::min(course.x_low, at);
        course.x_high = first ? at : std::max(course.x_high, at);
        first = false;
    });
    return course;
}

} // namespace table
