// The timestamps of --at: one a line, or the first field of a CSV line, the rest of the
// line skipped unread. A first line whose first field cannot be a timestamp in any form
// (it starts with neither a digit nor a sign and a digit) is a header. A fraction of a
// second may be written with a comma, as ISO 8601 allows, unless a header of several
// fields shows that a comma parts the fields. Lines end with LF or CR LF, and are at most
// longest_at_line bytes long; empty lines at the very end are ignored, elsewhere they are
// errors. Under --tz a timestamp without an offset is the zone's civil time, and one with
// an offset the instant it names; either row shows the date, time and offset of the
// zone's clock.
#pragma once

#include "table/rows/rows.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace table {

inline constexpr std::size_t longest_at_line = 65536;

struct at_options {
    std::string name;                 // for messages: the file name, or "standard input"
    std::optional<double> utc_offset; // for timestamps without an offset
    row_source site;                  // the site and surface of every row (site_row)
    double longitude = 0.0;
    std::uint64_t codes = 1; // the table repeats every timestamp for each of its codes
    // With a zone (--tz), a timestamp without an offset is its civil time, and every row
    // shows the zone's clock (zone_clock).
    spa_frame spa;
};

struct at_rows {
    // The rows, read again from the file (or from a copy of what a pipe gave) each time
    // the table goes through them: a row for each timestamp, at the site and surface
    // given (its code is set per code of the table).
    std::shared_ptr<const row_feed> feed;
    std::uint64_t count = 0;
    std::optional<std::string> header;       // the first line's first field, taken for a header
    std::shared_ptr<const zones::zone> zone; // with --tz, holding the timestamps' years
};

// Reads every timestamp once, before anything is computed, to check them. A bad
// timestamp, or more than most_rows rows with the codes, throws usage_error
// "NAME:LINE: why"; a read failure throws file_failure. A copy of what is not a regular
// file goes to an unnamed file in TMPDIR (or /tmp).
at_rows read_timestamps(int fd, const at_options& options);

} // namespace table
