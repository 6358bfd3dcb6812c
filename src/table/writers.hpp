// The three forms of a table: the results file's records, CSV and an SVG chart.
#pragma once

#include "table/rows.hpp"

#include <memory>

namespace table {

class output;

// Exactly the bytes the dialogue writes to its results file for the same input sets:
// the header record, then one record per row, each followed by CR LF.
std::unique_ptr<row_writer> make_records_writer(output& out);

// RFC 4180 with LF line ends: a header line, then per row the values the record's
// fields are edited from, the declination and the sunset hour angle, each real as
// the shortest text that reads back to the same single-precision value.
std::unique_ptr<row_writer> make_csv_writer(output& out);

// The header line of the CSV form.
inline constexpr std::string_view csv_header =
    "code,latitude,day,time,tilt,azimuth,declination,sunset_hour_angle,incidence,zenith,rb,"
    "day_length\n";

} // namespace table
