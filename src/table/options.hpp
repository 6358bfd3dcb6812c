// The command line of solar-table: which rows, in which form, to where.
#pragma once

#include "table/rows.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace table {

enum class output_format { records, csv, svg };

struct request {
    enum class action { table, help, version };
    action what = action::table;

    // The input sets come from the ranges, or from a CSV file ("-" is standard input).
    range_table ranges;
    std::optional<std::string> input;

    output_format format = output_format::records;
    std::optional<std::string> output; // standard output when empty
};

// Reads the arguments after the program's name. Throws usage_error naming the option
// at fault. --help and --version are answered when they come, before what follows.
request read_command_line(std::span<const std::string_view> arguments);

// What --help prints.
extern const std::string_view usage_text;

} // namespace table
