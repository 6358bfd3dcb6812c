/*
 * Chooses the drawing for a table's rows and returns the writer that makes it.
 */
#include "table/chart/chart.hpp"

#include "table/chart/day_year.hpp"
#include "table/chart/sun_path.hpp"

#include <utility>

namespace table::chart {

std::unique_ptr<row_writer> make_writer(output& out, const chart_request& wanted,
                                        const chart_course& course, const source_table& sources,
                                        chart_extras extras)
{
    // Tested before the kind, so a sunshine chart wins even over sun_path. Its input can be moved
    // out because `extras` is taken by value.
    if (extras.sunshine_chart)
        return make_sunshine_writer(out, wanted.chart, extras.sunshine_chart->kind,
                                    std::move(extras.sunshine_chart->input));
    switch (wanted.chart.kind) {
    case chart_kind::sun_path:
        return make_sun_path_writer(out, wanted, std::move(extras.horizon));
    // Left undecided here: automatic reaches the same writer as day and year.
    case chart_kind::automatic:
    case chart_kind::day:
    case chart_kind::year:
        break;
    }
    return make_day_year_writer(out, wanted, course, sources);
}

} // namespace table::chart
