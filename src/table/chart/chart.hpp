// The chart form of a table (-f svg), one self-contained SVG 1.1 document (no scripts,
// no external files or fonts): the day chart (over the time of a day) and the year chart
// (over the days), each with the incidence and zenith angles in one panel and Rb in
// another; and the sun path diagram (the sun's altitude against its azimuth over a set of
// days, with hour lines and, for a fixed surface, where the sun is behind it).
//
// Memory and size are bounded whatever the rows: a curve keeps per pixel column at most
// four points (see chart_curves.hpp). The drawn elements carry classes and data
// attributes (the plot areas their data ranges), so that a reader can find each curve
// and map its points back to degrees.
#pragma once

#include "table/csv_input.hpp"
#include "table/options.hpp"
#include "table/rows.hpp"

#include <memory>

namespace table {

class output;

// The rows a sun path is drawn from: for each day (those given, or the 21st of each
// month, one of each declination path) its course every 6 minutes of solar time, and
// with --clock the sun at each whole hour of clock time on every fourth day of the year
// (or on the days given), which draws the hour lines as the figure-eights of the
// equation of time.
source_table sun_path_sources(const request& wanted);

// The writer of the chart `wanted` asks for. `course` is what a CSV input's rows showed
// (with -i), `sources` the rows of --at timestamps (which give the chart its range).
// Throws usage_error where a CSV input does not have what --chart asks for.
std::unique_ptr<row_writer> make_svg_writer(output& out, const request& wanted,
                                            const chart_course& course,
                                            const source_table& sources);

} // namespace table
