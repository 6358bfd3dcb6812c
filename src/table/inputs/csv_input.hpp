// Input sets from a CSV file (RFC 4180): a header line
// code,latitude,day,time,tilt,azimuth (date, YYYY-MM-DD, may stand for day; longitude
// and utc_offset may follow, in either order), then one set per line. A UTF-8
// byte-order mark before the header is skipped. Lines end with LF or CR LF, the last
// one may lack its line end, and empty lines at the very end are ignored; an empty
// line before a set is an error. Fields may be quoted, but what they hold must be a
// code, a date or a number as on the command line, with blanks around it if need be.
// Days are whole; a time is hours or a clock time HH:MM[:SS]. Tilt and azimuth count for
// fix only and may be left empty for ns and ew; an empty longitude or utc_offset is the
// command line's. Under --tz a dated row's clock time is the zone's civil time (or, with
// a utc_offset of its own, the instant it names) and the row shows the zone's clock.
#pragma once

#include "solar/geometry.hpp"
#include "table/rows/chart_course.hpp"
#include "table/rows/rows.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace table {

inline constexpr std::string_view csv_input_header = "code,latitude,day,time,tilt,azimuth";

// The civil time of --tz for the rows of a file, whose years show only as the rows come:
// the zone is read again, for more years, when a row falls outside those it holds. A
// table's rows are all read before any thread starts, so the zone is read on one thread.
class zone_clock {
public:
    // `spa`: the zone of --tz (opened for any years; its name counts) and --tz-fold.
    explicit zone_clock(const spa_frame& spa) : spa_(spa) {}

    // Puts a dated row's clock time on the zone's clock. Without `offset_seconds` the
    // time is the zone's civil time, and the row takes the offset in force; a time the
    // clocks skip or show twice is read as --tz-fold says, or refused. With it the row is
    // the instant it names, and takes the date, time and offset the zone's clocks show
    // then. Returns why the time is refused, or "".
    std::string place(row_source& row, std::optional<std::int32_t> offset_seconds);

    // The zone, holding the years of every row placed.
    const std::shared_ptr<const zones::zone>& zone() const { return spa_.zone; }

private:
    const zones::zone& covering(int year);

    spa_frame spa_;
};

struct csv_options {
    std::string name;                // for messages: the file name, or "standard input"
    bool chart = false;              // one site and one surface, the time or the day varying
    bool clock = false;              // the times are clock times
    bool north = false;              // the azimuths are compass bearings
    std::optional<double> longitude; // the command line's, for an empty or no column
    std::optional<double> utc_offset;
    spa_frame spa; // with a zone (--tz), the rows' clock times are its civil time
};

struct csv_sets {
    std::vector<row_source> rows;
    chart_course course;                     // with csv_options::chart (chart_rows)
    std::shared_ptr<const zones::zone> zone; // with --tz, holding the rows' years
};

// Reads `fd` to its end in pieces, a UTF-8 byte-order mark at its start left out;
// a read failure throws file_failure naming `name`.
void read_pieces(int fd, const std::string& name,
                 const std::function<void(std::string_view)>& take);

// Reads every set from `fd` before anything is computed. A set that is refused
// throws usage_error "NAME:LINE: column: why"; a read failure throws file_failure.
csv_sets read_csv_sets(int fd, const csv_options& options);

} // namespace table
