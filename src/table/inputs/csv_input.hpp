// Input sets from a CSV file (RFC 4180): a header line
// code,latitude,day,time,tilt,azimuth (date, YYYY-MM-DD, may stand for day; longitude
// and utc_offset may follow, in either order), then one set per line. A UTF-8
// byte-order mark before the header is skipped. Lines end with LF or CR LF, the last
// one may lack its line end, and empty lines at the very end are ignored; an empty
// line before a set is an error. Fields may be quoted, but what they hold must be a
// code, a date or a number as on the command line, with blanks around it if need be.
// Days are whole. Tilt and azimuth count for fix only and may be left empty for ns and
// ew; an empty longitude or utc_offset is the command line's.
#pragma once

#include "solar/geometry.hpp"
#include "table/rows/chart_course.hpp"
#include "table/rows/rows.hpp"

#include <functional>
#include <optional>

#include <string>
#include <string_view>
#include <vector>

namespace table {

inline constexpr std::string_view csv_input_header = "code,latitude,day,time,tilt,azimuth";

struct csv_options {
    std::string name;                // for messages: the file name, or "standard input"
    bool chart = false;              // one site and one surface, the time or the day varying
    bool clock = false;              // the times are clock times
    bool north = false;              // the azimuths are compass bearings
    std::optional<double> longitude; // the command line's, for an empty or no column
    std::optional<double> utc_offset;
};

struct csv_sets {
    std::vector<row_source> rows;
    chart_course course; // with csv_options::chart (chart_rows)
};

// Reads `fd` to its end in pieces, a UTF-8 byte-order mark at its start left out;
// a read failure throws file_failure naming `name`.
void read_pieces(int fd, const std::string& name,
                 const std::function<void(std::string_view)>& take);

// Reads every set from `fd` before anything is computed. A set that is refused
// throws usage_error "NAME:LINE: column: why"; a read failure throws file_failure.
csv_sets read_csv_sets(int fd, const csv_options& options);

} // namespace table
