// What the sunshine charts take of a weather file's rows: the names of its surfaces, the
// site and the period in their captions, and how a row is read into a sunshine_record.
#pragma once

#include "table/chart/sunshine.hpp"
#include "table/rows/weather_rows.hpp"
#include "table/writers/columns.hpp"

namespace table::chart {

// `value` is the column a carpet shows (poa_global for the months and the orientation);
// `typical` whether the file is a typical year; azimuths as compass bearings with `north`.
sunshine_input sunshine_input_of(const weather_table& table, column value, bool typical,
                                 bool north);

} // namespace table::chart
