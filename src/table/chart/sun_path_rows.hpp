// The rows a sun path is drawn from: for each day (those given, or the 21st of each
// month, one of each declination path) its course every 6 minutes of solar time, and
// with --clock the sun at each whole hour of clock time on every fourth day of the year
// (or on the days given), which draws the hour lines as the figure-eights of the
// equation of time. With --tz the clock is the zone's civil time, each hour in the offset
// in force on its day; the days of the year are those of the year of the first of
// `ranges.days`, which the command line sets to the first day of the present year when
// no day is given.
#pragma once

#include "table/chart/chart_request.hpp"
#include "table/rows/rows.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace table::chart {

// A day drawn as a curve, or whose whole clock hours draw the hour lines.
struct path_day {
    float day = 0; // of the year
    std::int32_t serial = 0;
    bool dated = false;
    std::string label; // "21 Jun", "21 Jan / 21 Nov", "2026-06-21", "day 172"
    std::string key;   // "06-21", "2026-06-21"; empty for a day without a date
};

// The rows of each day's course: solar time 0:24:0.1.
inline constexpr std::uint64_t path_rows = 241;

// The days drawn as curves, in the order of their rows.
std::vector<path_day> path_days(const chart_request& wanted);

// The surface the sun path shows: the fixed one if asked for, else the first code.
solar::tracking path_code(const chart_request& wanted);

source_table sun_path_sources(const chart_request& wanted);

} // namespace table::chart
