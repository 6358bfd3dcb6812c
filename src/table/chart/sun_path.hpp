// The sun path diagram: the sun's altitude against its azimuth, one curve a day, hour
// lines across the days, and for a fixed surface the line where the incidence angle is
// 90 degrees with the sky behind the surface shaded. Its rows come from
// sun_path_rows.hpp.
#pragma once

#include "irradiance/horizon.hpp"
#include "table/chart/chart_request.hpp"
#include "table/rows/rows.hpp"

#include <memory>

namespace table {
class output;
}

namespace table::chart {

// `horizon`: none, or the site's skyline, drawn under the paths.
std::unique_ptr<row_writer> make_sun_path_writer(output& out, const chart_request& wanted,
                                                 irradiance::horizon_profile horizon);

} // namespace table::chart
