// The command line of solar-table: which rows, in which form, to where.
#pragma once

#include "table/chart/chart_options.hpp"
#include "table/columns.hpp"
#include "table/rows.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace table {

enum class output_format { records, csv, json, svg };

struct request {
    enum class action { table, help, version };
    action what = action::table;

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

    output_format format = output_format::records;
    std::vector<column> columns = all_columns(); // of csv and json
    chart_options chart;                         // of svg
    std::optional<std::string> output;           // standard output when empty
};

// Reads the arguments after the program's name. Throws usage_error naming the option
// at fault. --help and --version are answered when they come, before what follows.
request read_command_line(std::span<const std::string_view> arguments);

// What --help prints.
extern const std::string_view usage_text;

} // namespace table
