// The command line of solar-table: which rows, in which form, to where.
#pragma once

#include "table/chart/chart_request.hpp"
#include "table/chart/sunshine.hpp"
#include "table/inputs/sites_input.hpp"
#include "table/writers/columns.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace table {

enum class output_format { records, csv, json, svg };

// The parts each consumer takes: the rows (table_request) and the chart (chart_request)
// within, the writers' columns beside them.
struct request : chart_request {
    enum class action { table, help, version };
    action what = action::table;

    output_format format = output_format::records;
    std::vector<column> columns = default_columns(false); // of csv and json
    std::optional<std::string> output;                    // standard output when empty
    // The chart of a weather file's sunshine (--chart=months, carpet or orientation).
    std::optional<chart::sunshine_kind> sunshine;
    // Many sites: their file, and the threads that compute them (0: the machine's cores)
    std::optional<std::string> sites;
    unsigned threads = 0;
};

// Reads the arguments after the program's name. Throws usage_error naming the option
// at fault. --help and --version are answered when they come, before what follows.
request read_command_line(std::span<const std::string_view> arguments);

// The request of one site of --sites: the arguments with the site's fields in place of
// the options of the same names (usage_error as for the command line).
request read_site_command_line(std::span<const std::string_view> arguments,
                               const site_fields& site);

// What --help prints, made from the table of options.
std::string usage_text();

} // namespace table
