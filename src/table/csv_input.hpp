// Input sets from a CSV file (RFC 4180): a header line exactly
// code,latitude,day,time,tilt,azimuth, then one set per line. Lines end with LF or
// CR LF, the last one may lack its line end, and empty lines at the very end are
// ignored; an empty line before a set is an error. Fields may be quoted, but what
// they hold must be a code or a number as on the command line. Tilt and azimuth
// count for fix only and may be left empty for ns and ew.
#pragma once

#include "solar/geometry.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace table {

inline constexpr std::string_view csv_input_header = "code,latitude,day,time,tilt,azimuth";

// What a chart needs to know of its rows, found while they are read.
struct chart_course {
    bool over_time = true; // else over the day
    float x_low = 0.0f;    // the varying input's least and greatest value
    float x_high = 0.0f;
};

struct csv_options {
    std::string name;   // for messages: the file name, or "standard input"
    bool chart = false; // one site and one surface, the time or the day varying
};

struct csv_sets {
    std::vector<solar::input_set> rows;
    chart_course course; // with csv_options::chart
};

// Reads every set from `fd` before anything is computed. A set that is refused
// throws usage_error "NAME:LINE: column: why"; a read failure throws file_failure.
csv_sets read_csv_sets(int fd, const csv_options& options);

} // namespace table
