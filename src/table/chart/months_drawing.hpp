// The monthly sums of a weather file's irradiance: for each month a group of bars, one
// for each surface's plane-of-array irradiance and one for the horizontal's (GHI), in
// kWh/m², the annual sums in the legend.
#pragma once

#include "table/chart/chart_options.hpp"
#include "table/chart/svg_document.hpp"

#include <array>
#include <string>
#include <vector>

namespace table::chart {

struct month_sums {
    std::string label;
    std::array<double, 12> kwh{}; // kWh/m², January first
    double annual() const;
};

struct months_facts {
    std::string place;  // "latitude 52.3°, longitude 4.77°"
    std::string period; // "2023", "a typical year"
    std::vector<month_sums> surfaces;
    month_sums ghi;
};

void draw_months(svg_document& svg, const months_facts& facts, chart_size size);

} // namespace table::chart
