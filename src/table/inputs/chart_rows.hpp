// What a chart asks of the rows of an input file, checked row by row as they are read
// (so that the first fault in the file is the one reported): one site and one fixed
// surface, and the time or the day varying, not both. At the end it gives the rows'
// course.
#pragma once

#include "table/rows/chart_course.hpp"
#include "table/rows/rows.hpp"

#include <optional>
#include <string>

namespace table {

class chart_rows {
public:
    // Why `row`, on line `line`, cannot join the chart ("latitude: differs from line 2:
    // a chart has one site"); empty when it can.
    std::string take(long line, const row_source& row);

    // The course of the rows taken, or nullopt when neither the day nor the time varies.
    std::optional<chart_course> course() const;

private:
    struct extent {
        float low = 0.0f;
        float high = 0.0f;
        bool any = false;

        void take(float value);
    };

    std::optional<row_source> first_;
    std::optional<row_source> first_fixed_;
    long first_line_ = 0;
    long first_fixed_line_ = 0;
    bool day_varies_ = false;
    bool time_varies_ = false;
    extent days_;
    extent times_;
};

} // namespace table
