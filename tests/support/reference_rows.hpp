// Rows of a CSV table of numbers with a header line, each a map from column name to
// value, for tests that hold a computation to published reference rows.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

using reference_row = std::map<std::string, double>;

inline std::vector<std::string> csv_fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

// Empty if the file cannot be read; the caller checks that rows came.
inline std::vector<reference_row> read_reference_rows(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::vector<reference_row> rows;
    if (!std::getline(in, line))
        return rows;
    std::vector<std::string> names = csv_fields(line);
    while (std::getline(in, line)) {
        std::vector<std::string> fields = csv_fields(line);
        reference_row row;
        for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i)
            row[names[i]] = std::strtod(fields[i].c_str(), nullptr);
        rows.push_back(row);
    }
    return rows;
}

} // namespace test_support
