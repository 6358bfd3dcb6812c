// solar-table from its command line to its exit status.
#pragma once

#include "table/cli/options.hpp"
#include "table/inputs/csv_input.hpp"
#include "table/rows/rows.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace table {

// Where a run takes its input sets from and puts its table: by default the files the
// command line names and the standard streams. A run in memory (the fuzz target's)
// gives a descriptor that every -i and --at reads, and a string that receives every
// table and answer (--help, --version) wherever -o points, so that no named file is
// touched.
struct run_streams {
    int input_sets = -1;
    std::string* table = nullptr;
};

// The rows a request takes from a file (-i FILE as CSV, read whole, --at FILE as
// timestamps, checked whole and read again as the table goes), all before anything is
// written, or those a sun path draws, and what a chart needs to know of its rows; a table
// of the command line's ranges has none (`from_file` false). Throws usage_error and
// file_failure.
struct file_rows {
    source_table sources;
    chart_course course;
    bool from_file = false;
    std::optional<std::string> note; // what a user should know of the file's reading
};
file_rows read_file_rows(const request& wanted, const run_streams& streams = {});

// The arguments after the program's name. Returns 0, 1 (a file could not be read or
// written, or a calculation failed) or 2 (a usage error).
int run(std::span<const std::string_view> arguments, const run_streams& streams = {});

} // namespace table
