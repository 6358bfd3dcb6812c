// The chart form of a table (-f svg), one self-contained SVG 1.1 document (no scripts,
// no external files or fonts). This is the charts' one entry: it hands the rows to the
// drawing --chart names, each a file of its own on the page of page.hpp and knowing
// nothing of the others: the day and year chart (day_year.hpp) and the sun path
// (sun_path.hpp, its rows from sun_path_rows.hpp). A new chart is one more drawing and
// one more case here.
//
// Memory and size are bounded whatever the rows: a curve keeps per pixel column at most
// four points (see curves.hpp). The drawn elements carry classes and data attributes
// (the plot areas their data ranges), so that a reader can find each curve and map its
// points back to degrees.
#pragma once

#include "table/chart/horizon.hpp"
#include "table/csv_input.hpp"
#include "table/options.hpp"
#include "table/rows.hpp"

#include <memory>

namespace table {
class output;
}

namespace table::chart {

// What a chart may show beyond its rows: the site's horizon (the sun path draws it).
struct chart_extras {
    std::vector<horizon_point> horizon;
};

// The writer of the chart `wanted` asks for. `course` is what a CSV input's rows showed
// (with -i), `sources` the rows of -i or of --at timestamps (which give the chart its
// range). Throws usage_error where the input does not have what --chart asks for.
std::unique_ptr<row_writer> make_writer(output& out, const request& wanted,
                                        const chart_course& course, const source_table& sources,
                                        chart_extras extras = {});

} // namespace table::chart
