// The sites of --sites: a CSV file with a header line naming its columns, id, latitude
// and longitude required, elevation, utc_offset, tz, tilt, azimuth and code optional, in
// any order; then one site per line. A field holds what the command line's option of the
// same name takes; an empty field, or a column not given, is the command line's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace table {

// The columns of a sites file, in the order of `site_fields::values`.
enum class site_column { latitude, longitude, elevation, utc_offset, tz, tilt, azimuth, code };

inline constexpr std::size_t site_column_count = 8;

// One site as its line gives it: texts, read by the command line's own rules later.
struct site_fields {
    std::string id;
    std::size_t line = 0; // in the file, from 1
    std::optional<std::string> values[site_column_count];
};

// An id is at most this long, so that a row's line has a fixed bound.
inline constexpr std::size_t longest_site_id = 32;

// Reads every site from `fd` ("NAME:LINE: why" as usage_error for a fault, file_failure
// for a read failure).
std::vector<site_fields> read_sites(int fd, const std::string& name);

} // namespace table
