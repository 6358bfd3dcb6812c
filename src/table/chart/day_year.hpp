// The day chart (over the time of a day) and the year chart (over the days), each with
// the incidence and zenith angles in one panel and Rb in another.
#pragma once

#include "table/chart/chart_request.hpp"
#include "table/rows/chart_course.hpp"
#include "table/rows/rows.hpp"

#include <memory>

namespace table {
class output;
}

namespace table::chart {

// `course` is what a CSV input's rows showed (with -i), `sources` the rows of --at
// timestamps (which give the chart its range). Throws usage_error where a CSV input
// does not have what --chart asks for, or --at gives no timestamp.
std::unique_ptr<row_writer> make_day_year_writer(output& out, const chart_request& wanted,
                                                 const chart_course& course,
                                                 const source_table& sources);

} // namespace table::chart
