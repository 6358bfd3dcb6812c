// The rows of a table and the loop that computes them: for each code in the order
// given, for each day, for each time, one calculation exactly as the dialogue makes
// it, handed to a writer.
#pragma once

#include "solar/geometry.hpp"
#include "table/decimal.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace table {

inline constexpr std::uint64_t most_rows = 10'000'000;

// "ns", "ew" or "fix".
std::string_view code_name(solar::tracking code);

// A range of the command line with its number of values (at most most_rows + 1).
struct range_axis {
    decimal_range range;
    std::uint64_t count = 0;
};

// A table made of the command line's ranges.
struct range_table {
    std::vector<solar::tracking> codes;
    float latitude = 0.0f;
    float tilt = 0.0f;
    float azimuth = 0.0f;
    range_axis days;
    range_axis times;
};

// Codes x days x times (the counts may be most_rows + 1 each: no overflow).
std::uint64_t row_count(const range_table& table);

// The value of a range's text, converted as the dialogue converts a typed number.
float range_value(std::string_view text);

// The input set of one row: tilt and azimuth count for a fixed surface only.
solar::input_set row_input(solar::tracking code, float latitude, float day, float time, float tilt,
                           float azimuth);

// Receives the rows in order.
class row_writer {
public:
    virtual ~row_writer() = default;
    virtual void begin() = 0;
    virtual void row(const solar::input_set& input, const solar::results& results) = 0;
    virtual void end() = 0;
};

class progress;

void write_rows(const range_table& table, row_writer& writer, progress& shown);
void write_rows(const std::vector<solar::input_set>& rows, row_writer& writer, progress& shown);

} // namespace table
