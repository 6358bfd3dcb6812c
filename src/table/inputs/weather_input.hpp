// A weather file's table: its site from the header, each value the command line gives
// taken over it, and the surfaces the rows are made on.
#pragma once

#include "table/rows/table_request.hpp"
#include "table/rows/weather_rows.hpp"
#include "weather/reader.hpp"

#include <string>

namespace table {

// Throws usage_error when neither the header nor the command line gives the latitude
// and the longitude, or the labels' offset from UTC.
weather_table weather_table_of(const weather::site& site, const table_request& wanted,
                               const std::string& file_name);

} // namespace table
