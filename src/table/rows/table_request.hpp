// Which rows a table has, as the command line asks for them: the part of the request
// that the inputs, the rows and every chart take.
#pragma once

#include "irradiance/sky.hpp"
#include "table/rows/decomposition.hpp"
#include "table/rows/rows.hpp"
#include "weather/reader.hpp"

#include <optional>
#include <string>

namespace table {

// Sums over periods instead of one row per record.
enum class summary_period { daily, monthly, annual };

// What the command line asks of a weather file's rows; the longitude and the offset of
// its labels are the table request's own, and each given overrides the file's header.
struct weather_request {
    std::optional<double> latitude;
    irradiance::sky_model sky = irradiance::sky_model::perez;
    std::optional<double> albedo;
    std::optional<weather::label_position> label;
    std::optional<summary_period> summary;
    // A sweep of fixed surfaces, every tilt with every azimuth (as compass bearings),
    // when both are given.
    std::optional<range_axis> tilts;
    std::optional<range_axis> azimuths;
};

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
    // Rows from a weather file ("-" is standard input).
    std::optional<std::string> weather;
    weather_request weather_options;
};

} // namespace table
