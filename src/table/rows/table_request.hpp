// Which rows a table has, as the command line asks for them: the part of the request
// that the inputs, the rows and every chart take.
#pragma once

#include "table/rows/decomposition.hpp"
#include "table/rows/rows.hpp"

#include <optional>
#include <string>

namespace table {

struct table_request {
    // The input sets come from the ranges, from a CSV file or from timestamps ("-" is
    // standard input). The ranges' codes, latitude and surface serve the timestamps too,
    // and their frame every table.
    range_table ranges;
    std::optional<std::string> input;
    std::optional<std::string> at;
    // What the command line gives the rows of a CSV input that its columns do not.
    std::optional<double> longitude;
    std::optional<double> utc_offset;
    bool azimuth_north = false; // azimuths, in and out, as compass bearings
    // Decomposition and the site's horizon (the file read with the rows' inputs).
    decompose_choice decompose;
    std::optional<std::string> horizon;
};

} // namespace table
