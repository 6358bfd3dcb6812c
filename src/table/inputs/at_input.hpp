// The timestamps of --at: one a line, or the first field of a CSV line (a weather
// file's), the rest of the line skipped unread. A first line whose first field is not
// a timestamp is a header. Lines end with LF or CR LF; empty lines at the very end are
// ignored, elsewhere they are errors.
#pragma once

#include "table/rows/rows.hpp"

#include <optional>
#include <string>

namespace table {

struct at_options {
    std::string name;                 // for messages: the file name, or "standard input"
    std::optional<double> utc_offset; // for timestamps without an offset
    row_source site;                  // the site and surface of every row (site_row)
    double longitude = 0.0;
};

// Reads every timestamp before anything is computed: a row for each, at the site and
// surface given (its code is set per code of the table). A bad timestamp throws
// usage_error "NAME:LINE: why"; a read failure throws file_failure.
std::vector<row_source> read_timestamps(int fd, const at_options& options);

} // namespace table
