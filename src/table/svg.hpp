// The chart form of a table: the course of the incidence and zenith angles, and of
// Rb in a panel of its own, over the time of day or over the days of the year, as
// one self-contained SVG 1.1 document (no scripts, no external files or fonts).
#pragma once

#include "table/csv_input.hpp"
#include "table/rows.hpp"

#include <memory>

namespace table {

class output;

// Rb is drawn within these bounds; a value beyond them is drawn at the edge and
// marked. (It grows without bound as the sun nears the horizon.)
inline constexpr float rb_shown_low = -1.0f;
inline constexpr float rb_shown_high = 4.0f;

// The rows are kept until the end, when the chart is drawn and written: its memory
// grows with the rows (16 bytes each).
std::unique_ptr<row_writer> make_svg_writer(output& out, const chart_course& course);

} // namespace table
