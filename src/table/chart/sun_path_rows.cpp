#include "table/chart/sun_path_rows.hpp"

#include "table/chart/axes.hpp"
#include "table/values/decimal.hpp"

#include <algorithm>

namespace table::chart {

namespace {

// The 21st of each month, one for each of the seven declination paths (the first of
// two months that share one, which differ by a fraction of a degree), in a year of 365
// days.
std::vector<path_day> default_days()
{
    struct month_pair {
        int month;
        int other; // 0: none
    };
    static constexpr month_pair pairs[] = {{12, 0}, {1, 11}, {2, 10}, {3, 9},
                                           {4, 8},  {5, 7},  {6, 0}};
    std::vector<path_day> days;
    for (const month_pair& pair : pairs) {
        path_day day;
        day.day = static_cast<float>(day_of_year({2025, pair.month, 21}));
        day.label = day_and_month(21, pair.month);
        if (pair.other != 0)
            day.label += " / " + day_and_month(21, pair.other);
        day.key = two_digits(pair.month) + "-21";
        days.push_back(day);
    }
    return days;
}

std::vector<path_day> given_days(const day_axis& axis)
{
    std::vector<path_day> days;
    for (std::uint64_t i = 0; i < axis.count; ++i) {
        std::int64_t value = axis.first + axis.step * static_cast<std::int64_t>(i);
        path_day day;
        if (axis.dated) {
            civil_date date = date_of(value);
            day.day = static_cast<float>(day_of_year(date));
            day.serial = static_cast<std::int32_t>(value);
            day.dated = true;
            day.label = date_text(date);
            day.key = day.label;
        } else {
            day.day = static_cast<float>(value);
            day.label = "day " + std::to_string(value);
        }
        days.push_back(day);
    }
    return days;
}

// With --clock, the days whose whole clock hours draw the hour lines: every fourth day
// of the year, so that each figure-eight is drawn whole, or the days given.
std::vector<path_day> hour_days(const chart_request& wanted)
{
    if (!wanted.chart.default_days)
        return path_days(wanted);
    std::vector<path_day> days;
    for (int day = 1; day <= 365; day += 4) {
        path_day d;
        d.day = static_cast<float>(day);
        days.push_back(d);
    }
    return days;
}

// Each day's course, converted as the range's values are.
std::vector<double> path_times()
{
    range_walk walk({*parse_decimal("0"), *parse_decimal("24"), *parse_decimal("0.1")});
    std::vector<double> times;
    for (std::uint64_t i = 0; i < path_rows; ++i, walk.advance())
        times.push_back(range_value(walk.text()));
    return times;
}

} // namespace

std::vector<path_day> path_days(const chart_request& wanted)
{
    return wanted.chart.default_days ? default_days() : given_days(wanted.ranges.days);
}

solar::tracking path_code(const chart_request& wanted)
{
    const auto& codes = wanted.ranges.codes;
    bool fixed = std::find(codes.begin(), codes.end(), solar::tracking::fix) != codes.end();
    return fixed ? solar::tracking::fix : codes.front();
}

source_table sun_path_sources(const chart_request& wanted)
{
    const range_table& site = wanted.ranges;
    source_table table;
    table.declination = site.frame.declination;
    solar::tracking code = path_code(wanted);
    auto source_of = [&](const path_day& day, double time) {
        row_source source = site_row(site);
        source.time = time;
        source.day = day.day;
        source.date_serial = day.serial;
        source.dated = day.dated;
        source.code = code;
        return source;
    };
    std::vector<double> times = path_times();
    for (const path_day& day : path_days(wanted))
        for (double time : times)
            table.rows.push_back(source_of(day, time));
    if (!site.frame.clock)
        return table;
    const std::shared_ptr<const zones::zone>& zone = site.frame.spa.zone;
    for (const path_day& day : hour_days(wanted)) {
        auto put = [&](int hour, double offset_hours) {
            row_source source = source_of(day, hour);
            source.clock = true;
            source.longitude = *wanted.longitude;
            source.utc_offset = offset_hours;
            table.rows.push_back(source);
        };
        if (!zone) {
            for (int hour = 0; hour < 24; ++hour)
                put(hour, *wanted.utc_offset);
            continue;
        }
        // The whole hours the zone's clocks show that day, each in the offset in force:
        // none in a gap, twice in an hour shown twice.
        std::int64_t local_day = day.dated ? day.serial : site.days.first + day.day - 1;
        for (const zones::instant& at : zones::local_times(*zone, local_day, 0, 23 * 3600, 3600)) {
            std::int64_t shown = at.utc + at.in_force.seconds - local_day * 86400;
            put(static_cast<int>(shown / 3600), at.in_force.seconds / 3600.0);
        }
    }
    return table;
}

} // namespace table::chart
