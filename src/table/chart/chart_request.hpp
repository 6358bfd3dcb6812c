// What a chart takes of the request: the rows it draws and what --chart and its
// companions ask of it.
#pragma once

#include "table/chart/chart_options.hpp"
#include "table/rows/table_request.hpp"

namespace table {

struct chart_request : table_request {
    chart_options chart;
};

} // namespace table
