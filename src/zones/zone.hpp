// Civil time of a place: an IANA zone of the system's tzdata, UTC, or a fixed offset
// from UTC, held as a sorted table of the offset changes over the years a run needs.
// Once made, a zone answers every question by looking in its table: no process-wide
// TZ state is read, so threads may share a const zone.
//
// Times are whole seconds on the POSIX scale: `utc` counts from 1970-01-01 00:00 UTC,
// `local` counts the same way on the zone's clock (local = utc + offset), and a local
// day is a day count from 1970-01-01 (negative before it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zones {

inline constexpr int first_supported_year = -2000;
inline constexpr int last_supported_year = 6000;

struct offset {
    std::int32_t seconds = 0; // ahead of UTC
    bool is_dst = false;
    std::array<char, 16> abbreviation{}; // "CEST", "+0545", "UTC+05:30"; NUL-terminated
};

bool operator==(const offset& a, const offset& b);

std::string_view abbreviation_of(const offset& o);

// From `utc` on, until the next change, the clocks keep `now`.
struct transition {
    std::int64_t utc = 0;
    offset now;
};

struct zone {
    std::string name;
    offset before;                       // in force before the first change
    std::vector<transition> transitions; // sorted by instant, each a real change
    // The span probed: outside it the offset at its nearer edge is assumed.
    std::int64_t span_begin = 0;
    std::int64_t span_end = 0;
};

struct opened_zone {
    std::optional<zone> value;
    std::string error; // why there is no zone: "no time zone 'Europe/Amstredam'"
};

// `name` is UTC, a fixed offset UTC+H, UTC-HH, UTC+HH:MM (one or two digits of hours,
// two of minutes, 00 to 59; from UTC-12:00 to UTC+14:00), or an IANA zone name of the
// system's tzdata (under $TZDIR, else /usr/share/zoneinfo). The table covers the local
// years first_year to last_year (within -2000..6000) with two days to spare on each
// side; reading it costs about 0.3 ms a year. Reading an IANA zone sets
// the process's TZ for a moment and restores it: call it before starting threads.
opened_zone open_zone(std::string_view name, int first_year, int last_year);

// The offset in force at `utc`.
const offset& offset_at(const zone& z, std::int64_t utc);

// An instant with the offset its clock time was read in.
struct instant {
    std::int64_t utc = 0;
    offset in_force;
};

// The instants a local clock time names, earlier first: none in a gap where the clocks
// were put forward, two in the hour repeated when they were put back.
struct local_matches {
    std::size_t count = 0;
    std::array<instant, 4> at{};
    offset gap_before; // with none, the offsets on each side of the gap
    offset gap_after;
};
local_matches local_to_utc(const zone& z, std::int64_t local);

// The clock times from `first` to `last` seconds of `local_day` (both included, every
// `step` seconds, step > 0) that exist there, in time order: a gap gives none, the
// repeated hour comes twice, first in the earlier offset and then in the later one.
std::vector<instant> local_times(const zone& z, std::int64_t local_day, std::int64_t first,
                                 std::int64_t last, std::int64_t step);

// The instants the clocks show `local_day`: from the first instant they read that day
// (its midnight, or the end of a gap that skips it) to the first they read the next.
// 86,400 seconds, or 23 or 25 hours on a day the clocks change.
struct utc_interval {
    std::int64_t begin = 0;
    std::int64_t end = 0; // excluded
};
utc_interval day_span(const zone& z, std::int64_t local_day);

// "+02:00", "-07:00", "+05:45", "+00:00"; an offset with seconds (local mean time of
// the 19th century) as "+00:19:32".
std::string offset_text(std::int32_t seconds);

// Offsets of instants that follow each other closely (a year of minutes), each for the
// price of two comparisons while no change comes between: it keeps the period in force.
// It points into its zone, which stays where it is while the cursor is used; each
// thread keeps its own cursor.
struct offset_cursor {
    const zone* z = nullptr;
    const offset* current = nullptr;
    std::int64_t begin = 0; // the kept period, [begin, end)
    std::int64_t end = -1;  // empty until the first question
};
offset_cursor cursor_on(const zone& z);

// Keeps the period `utc` falls in (offset_at does when it leaves the kept one).
void move_to(offset_cursor& c, std::int64_t utc);

// Within the kept period the answer is the table's own: only a change looks again.
inline const offset& offset_at(offset_cursor& c, std::int64_t utc)
{
    if (utc < c.begin || utc >= c.end) [[unlikely]] {
        move_to(c, utc);
    }
    return *c.current;
}

} // namespace zones
