// Sums of a weather file's rows over days, months or the year, one row per period and
// surface, as CSV or JSON Lines.
#pragma once

#include "table/rows/rows.hpp"
#include "table/rows/table_request.hpp"

#include <memory>

namespace table {

class output;

// The columns of a summary, in order.
inline constexpr std::string_view summary_columns[] = {"period",
                                                       "code",
                                                       "latitude",
                                                       "tilt",
                                                       "azimuth",
                                                       "hours",
                                                       "missing_hours",
                                                       "ghi_kwh_m2",
                                                       "dni_kwh_m2",
                                                       "dhi_kwh_m2",
                                                       "poa_global_kwh_m2",
                                                       "poa_direct_kwh_m2",
                                                       "poa_sky_diffuse_kwh_m2",
                                                       "poa_ground_diffuse_kwh_m2"};

// A period is 2023, 2023-06 or 2023-06-21, and in a typical year, whose months come from
// different years, "typical", 06 or 06-21. Each record counts in the period of its
// interval's middle, its irradiance times its interval; a record without GHI, DNI or DHI
// counts in missing_hours only. The tilt and azimuth are empty for a tracking code.
std::unique_ptr<row_writer> make_summary_writer(output& out, summary_period period, bool json,
                                                bool north);

} // namespace table
