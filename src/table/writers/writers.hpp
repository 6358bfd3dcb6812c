// The forms of a table: the results file's records, CSV, JSON Lines (and, in svg.hpp,
// an SVG chart).
#pragma once

#include "table/rows/rows.hpp"
#include "table/writers/columns.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace table {

class output;

// Exactly the bytes the dialogue writes to its results file for the same input sets:
// the header record, then one record per row, each followed by CR LF.
std::unique_ptr<row_writer> make_records_writer(output& out);

// How the CSV and JSON forms show a row.
struct column_options {
    std::vector<column> columns = default_columns(false);
    bool north = false; // azimuths as compass bearings
    // The id of the site every row is at (--sites); empty for none.
    std::string site_id;
    bool header = true; // the CSV header line (once for all sites)
};

// RFC 4180 with LF line ends: a header line of the column names, then per row the values
// the record's fields are edited from and what the clock, the calendar and the sun's
// position add, each real as the shortest text that reads back to the same
// single-precision value; a value a row does not have is an empty field.
std::unique_ptr<row_writer> make_csv_writer(output& out, const column_options& options = {});

// JSON Lines: per row one object, its keys the column names in order, the same texts
// as the CSV form for numbers, strings for the code, the date and the timestamp, and
// null for a value the row does not have.
std::unique_ptr<row_writer> make_json_writer(output& out, const column_options& options = {});

// The value of one of a weather file's number columns (ghi to poa_horizon) in a weather
// row; none where the row has no value, and for any other column.
std::optional<double> weather_value(column c, const weather_values& w);

// The CSV header line of `columns`, with its line end.
std::string csv_header_of(const std::vector<column>& columns);

} // namespace table
