// The charts of a weather file's sunshine: the monthly sums on each surface beside the
// horizontal's (months), a column's value over the day of the year and the hour of the
// day (carpet), and a sweep's annual sums over tilt and azimuth (orientation). The rows
// do not carry the irradiance themselves: whoever computes it reads each row into a
// sunshine_record, and these writers gather the records into what the drawings take.
#pragma once

#include "table/chart/chart_options.hpp"
#include "table/rows/rows.hpp"

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace table {
class output;
}

namespace table::chart {

enum class sunshine_kind { months, carpet, orientation };

// One record of a weather file as the sunshine charts see it, on the calendar of one
// year: a typical year's records keep their own month and day whatever year each month
// came from, so that its months follow each other.
struct sunshine_record {
    bool has_data = false; // false: the record's irradiance is missing
    int month = 1;         // 1 to 12
    int day = 1;           // of the month; 29 February is a day of its own
    double hour = 0;       // where the record's interval starts, hours of its day [0, 24)
    double interval = 1;   // the record's length in hours (the carpet's cells from the first)
    double ghi = 0;        // W/m²
    // W/m²: poa_global for the months and the orientation, which sum it; the carpet's
    // column (sunshine_input::column) for the carpet.
    double value = 0;
    // Sunrise and sunset that day in the hours of `hour`; NaN where there is none.
    double sunrise = std::numeric_limits<double>::quiet_NaN();
    double sunset = std::numeric_limits<double>::quiet_NaN();
    bool shaded = false;     // the sun behind the site's horizon
    std::size_t surface = 0; // which of sunshine_input::surfaces
    double tilt = 0;         // the surface's, for a sweep
    double azimuth = 0;      // in the user's convention
};

using sunshine_reader = std::function<sunshine_record(const table_row&)>;

struct sunshine_input {
    sunshine_reader read;
    std::vector<std::string> surfaces; // their names in the legend: "fix, tilt 30°, azimuth 0°"
    std::string place;                 // "latitude 52.3°, longitude 4.77°"
    std::string period;                // "2023", "a typical year"
    std::string column = "poa_global"; // the carpet's, and its unit
    std::string unit = "W/m\u00b2";
    bool azimuth_north = false; // the sweep's azimuths are compass bearings
};

std::unique_ptr<row_writer> make_sunshine_writer(output& out, const chart_options& options,
                                                 sunshine_kind kind, sunshine_input input);

} // namespace table::chart
