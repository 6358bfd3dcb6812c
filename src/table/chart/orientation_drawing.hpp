// The orientation chart: a sweep of fixed surfaces' annual sums over their azimuth
// (across) and tilt (up), as a heat map in the colour scale of heat.hpp with contour
// lines at round values, the best orientation marked and its sum written.
#pragma once

#include "table/chart/chart_options.hpp"
#include "table/chart/svg_document.hpp"

#include <string>
#include <vector>

namespace table::chart {

struct orientation_cell {
    double tilt = 0;
    double azimuth = 0; // in the user's convention
    double kwh = 0;     // kWh/m² a year
};

struct orientation_facts {
    std::string place;  // "latitude 52.3°, longitude 4.77°"
    std::string period; // "2023", "a typical year"
    bool azimuth_north = false;
    std::vector<orientation_cell> cells; // any order; the sweep's grid
};

void draw_orientation(svg_document& svg, const orientation_facts& facts, chart_size size);

} // namespace table::chart
