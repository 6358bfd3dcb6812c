// Local date and clock time as ISO 8601 writes them: YYYY-MM-DDTHH:MM[:SS[.fraction]]
// (a space may stand for the T, and a comma for the point), with an optional offset Z,
// +HH:MM, +HHMM or +HH.
#pragma once

#include "table/values/dates.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace table {

// The least and greatest offset of a standard time from UTC, hours.
inline constexpr double least_utc_offset = -12.0;
inline constexpr double greatest_utc_offset = 14.0;

struct timestamp {
    civil_date date;
    double clock_hours = 0.0;          // from 0 to 24
    std::optional<int> offset_minutes; // ahead of UTC, when the text has one
};

// The timestamp of `text`, or why it is not one ("'2026-02-30T10:00' is not a ...").
struct timestamp_reading {
    timestamp value;
    std::string fault;
};

timestamp_reading read_timestamp(std::string_view text);

// Whether `text` may be meant for a timestamp in some form of ISO 8601 (the basic
// 20260203T0800 and the expanded +002026-02-03 too): it starts with a digit, or a sign
// and a digit. A first line that may not is a header.
bool could_be_timestamp(std::string_view text);

// The longest text put_timestamp writes.
inline constexpr std::size_t longest_timestamp = 32;

// YYYY-MM-DDTHH:MM:SS, the seconds' fraction to the microsecond when there is one,
// then +HH:MM or -HH:MM; returns the end.
char* put_timestamp(char* out, const civil_date& date, double clock_hours, int offset_minutes);

} // namespace table
