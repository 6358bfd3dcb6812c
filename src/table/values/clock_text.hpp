// Clock times as people write them: HH:MM or HH:MM:SS (00:00 to 24:00:00), and a range
// of them FROM..TO/STEP with the step in seconds, minutes or hours (05:00..21:00/15m),
// a spelling that cannot be taken for FROM:TO:STEP in hours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace table {

// Whether `text` is written as a clock time (it holds a ':' and no other separator
// of a range): the form the readers below take.
bool looks_like_clock(std::string_view text);

// The seconds past midnight of HH:MM or HH:MM:SS (one or two digits of hours, two of
// minutes and of seconds; at most 24:00:00); nullopt otherwise.
std::optional<std::int64_t> clock_seconds_of_text(std::string_view text);

// Why `text` is refused as a clock time: "'25:00' is not a clock time HH:MM[:SS] from
// 00:00 to 24:00".
std::string clock_fault(std::string_view text);

struct clock_range_reading {
    std::int64_t first = 0; // seconds past midnight
    std::int64_t last = 0;
    std::int64_t step = 0; // above 0
    std::string fault;     // empty, or why the text is refused
};

// FROM..TO/STEP, FROM and TO clock times, STEP a whole number followed by s, m or h.
clock_range_reading read_clock_range(std::string_view text);

} // namespace table
