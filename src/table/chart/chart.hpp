// The chart form of a table (-f svg), one self-contained SVG 1.1 document (no scripts,
// no external files or fonts). This is the charts' one entry: it hands the rows to the
// drawing --chart names, each a file of its own on the page of page.hpp and knowing
// nothing of the others: the day and year chart (day_year.hpp), the sun path
// (sun_path.hpp, its rows from sun_path_rows.hpp, the site's horizon an
// irradiance::horizon_profile), and a weather file's monthly sums, carpet and orientation
// (sunshine.hpp). A new chart is one more drawing and one more case here.
//
// The day and year chart keeps per pixel column at most four points of a curve (see
// curves.hpp), the carpet a fixed grid of a year's days by a day's records; the sun
// path and the orientation chart hold what they draw (a few days, a sweep). The drawn
// elements carry classes and data attributes (the plot areas their data ranges), so
// that a reader can find each curve and map its points back to data.
#pragma once

#include "irradiance/horizon.hpp"
#include "table/chart/chart_request.hpp"
#include "table/chart/sunshine.hpp"
#include "table/rows/chart_course.hpp"
#include "table/rows/rows.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace table {
class output;
}

namespace table::chart {

// What a chart may take beyond its rows: the site's horizon (the sun path draws it), and
// for a weather file's rows the chart of their sunshine and how to read it from a row
// (which then draws in place of the kind --chart gives).
struct chart_extras {
    irradiance::horizon_profile horizon; // no points: none
    struct sunshine {
        sunshine_kind kind = sunshine_kind::months;
        sunshine_input input;
    };
    std::optional<sunshine> sunshine_chart;
};

// The writer of the chart `wanted` asks for. `course` is what a CSV input's rows showed
// (with -i), `sources` the rows of -i or of --at timestamps (which give the chart its
// range). Throws usage_error where the input does not have what --chart asks for.
std::unique_ptr<row_writer> make_writer(output& out, const chart_request& wanted,
                                        const chart_course& course, const source_table& sources,
                                        chart_extras extras = {});

} // namespace table::chart
