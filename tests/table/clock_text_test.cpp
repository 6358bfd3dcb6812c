// Clock times as HH:MM[:SS] and clock ranges FROM..TO/STEP.
#include "table/values/clock_text.hpp"

#include <gtest/gtest.h>

namespace {

// An hour may have one digit, but minutes and seconds need two: 5:07 is 5 * 3600 + 7 * 60 = 18420,
// while 12:3 is refused. 24:00 is taken as the end of the day, 86400, and one second more is
// refused.
TEST(ClockText, TimesOfTheDay)
{
    struct reading {
        const char* text;
        std::int64_t seconds; // -1: refused
    };
    const reading cases[] = {
        {"00:00", 0},     {"5:07", 18420},  {"12:30:30", 45030}, {"23:59:59", 86399},
        {"24:00", 86400}, {"24:00:01", -1}, {"12:60", -1},       {"12:30:60", -1},
        {"123:00", -1},   {"12:3", -1},     {"12:30:3", -1},     {":30", -1},
        {"12:30-30", -1}, {"+1:30", -1},    {"12.5", -1},        {"", -1},
    };
    for (const reading& c : cases) {
        // No time reads as a negative number, so -1 can stand for a refusal and one comparison
        // covers both outcomes.
        std::optional<std::int64_t> got = table::clock_seconds_of_text(c.text);
        EXPECT_EQ(got.value_or(-1), c.seconds) << c.text;
    }
}

TEST(ClockText, RangesOfClockTimes)
{
    table::clock_range_reading r = table::read_clock_range("05:00..21:00/15m");
    EXPECT_EQ(r.fault, "");
    EXPECT_EQ(r.first, 5 * 3600);
    EXPECT_EQ(r.last, 21 * 3600);
    EXPECT_EQ(r.step, 900);
    // TO may be 24:00, and the step's unit is scaled to seconds: 1h is 3600, 30s stays 30.
    EXPECT_EQ(table::read_clock_range("00:00..24:00/1h").step, 3600);
    EXPECT_EQ(table::read_clock_range("00:00..00:01/30s").step, 30);

    struct refused {
        const char* text;
        const char* fault;
    };
    // Each fault quotes only the part that is wrong: the whole text when its shape fails,
    // otherwise FROM, TO or STEP alone.
    const refused cases[] = {
        {"05:00-21:00/15m", "'05:00-21:00/15m' is not FROM..TO/STEP (05:00..21:00/15m)"},
        {"05:00..21:00", "'05:00..21:00' is not FROM..TO/STEP (05:00..21:00/15m)"},
        {"5..21:00/1m", "'5' is not a clock time HH:MM[:SS] from 00:00 to 24:00"},
        {"05:00..21:00/0m", "STEP '0m' is not a whole number of s, m or h above 0"},
        {"05:00..21:00/15", "STEP '15' is not a whole number of s, m or h above 0"},
        {"05:00..21:00/1.5m", "STEP '1.5m' is not a whole number of s, m or h above 0"},
        {"21:00..05:00/1m", "FROM '21:00' is after TO '05:00'"},
    };
    for (const refused& c : cases)
        EXPECT_EQ(table::read_clock_range(c.text).fault, c.fault) << c.text;
}

} // namespace
