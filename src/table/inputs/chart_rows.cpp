/*
 * Rows come in file order through take, which compares each with the first row taken and each fix
 * row with the first fix row. It leaves flags and ranges behind, and course turns those into the
 * varying input and its limits once the rows are in.
 */
#include "table/inputs/chart_rows.hpp"

#include <algorithm>

namespace table {

void chart_rows::extent::take(float value)
{
    // The first value replaces the zeros, so days 20 to 30 give 20 and 30, not 0 and 30.
    low = any ? std::min(low, value) : value;
    high = any ? std::max(high, value) : value;
    any = true;
}

std::string chart_rows::take(long line, const row_source& row)
{
    if (!first_) {
        first_ = row;
        first_line_ = line;
    }
    if (row.code == solar::tracking::fix && !first_fixed_) {
        first_fixed_ = row;
        first_fixed_line_ = line;
    }
    const row_source& first = *first_;
    if (row.latitude != first.latitude)
        return "latitude: differs from line " + std::to_string(first_line_) +
               ": a chart has one site";
    if (row.code == solar::tracking::fix) {
        std::string surface = "differs from line " + std::to_string(first_fixed_line_) +
                              ": a chart has one fixed surface";
        if (row.tilt != first_fixed_->tilt)
            return "tilt: " + surface;
        if (row.azimuth != first_fixed_->azimuth)
            return "azimuth: " + surface;
    }
    day_varies_ = day_varies_ || row.day != first.day;
    time_varies_ = time_varies_ || row.time != first.time;
    if (day_varies_ && time_varies_)
        return "the day and the time both vary from line " + std::to_string(first_line_) +
               ": a chart follows one of them";
    // Reached by accepted rows alone, so a refused row never widens a range.
    days_.take(row.day);
    times_.take(static_cast<float>(row.time));
    return {};
}

std::optional<chart_course> chart_rows::course() const
{
    if (!exactly_one_varies(day_varies_, time_varies_))
        return std::nullopt;
    const extent& varying = time_varies_ ? times_ : days_;
    return chart_course{time_varies_, varying.low, varying.high};
}

} // namespace table
