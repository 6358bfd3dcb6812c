/*
 * Checks how UTC instants and clock readings map onto each other, in named zones and at fixed UTC
 * offsets. Instants are seconds since 1970-01-01 00:00 UTC, and a local reading is the same kind
 * of count taken on the zone's own clock. The expected values come from date helpers built on the
 * chrono calendar alone, so they don't depend on the zone code being tested. Tests that need
 * tzdata skip themselves where it is absent; fixed offsets, offset text and malformed names are
 * checked without it. The last tests hold the zone functions against each other over whole years
 * instead of against written values.
 */
#include "zones/zone.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

// Days since 1970-01-01, which is day 0; 2026-03-29 gives 20541. Callers multiply by 86400, so the
// 64-bit return type also keeps their arithmetic wide.
std::int64_t day_of(int y, unsigned m, unsigned d)
{
    return sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count();
}

// The instant of a UTC clock reading.
std::int64_t utc_of(int y, unsigned m, unsigned d, int hh, int mm, int ss = 0)
{
    // For 2026-03-29 01:00 this is 20541 * 86400 + 3600 = 1774746000.
    return day_of(y, m, d) * 86400 + hh * 3600 + mm * 60 + ss;
}

// A reading equals the instant plus the offset in force: noon in Amsterdam in January is 3600 more
// than its instant. The two counts share a type, so only the helper's name tells which one a test
// means.
std::int64_t local_of(int y, unsigned m, unsigned d, int hh, int mm, int ss = 0)
{
    return utc_of(y, m, d, hh, mm, ss); // the same count, on the zone's clock
}

std::string zone_directory()
{
    // An empty TZDIR counts as unset and falls back to the usual directory.
    const char* dir = std::getenv("TZDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would run on. The caller's semicolon ends the
// statement.
#define SKIP_WITHOUT_TZDATA()                                                                      \
    if (!std::filesystem::is_directory(zone_directory()))                                          \
    GTEST_SKIP() << "no tzdata here (" << zone_directory() << " is missing): install tzdata"

// Opens a zone that the test expects to exist. A failure is recorded with the zone's own error but
// does not stop the test: the caller gets a default zone, and the empty optional is never
// dereferenced.
zones::zone opened(std::string_view name, int first_year, int last_year)
{
    auto z = zones::open_zone(name, first_year, last_year);
    EXPECT_TRUE(z.value.has_value()) << name << ": " << z.error;
    return z.value ? *z.value : zones::zone{};
}

// Amsterdam moves its clocks at 01:00 UTC on the last Sundays of March and October.
TEST(Zone, AmsterdamChangesToTheSecondIn2026)
{
    SKIP_WITHOUT_TZDATA();
    auto z = opened("Europe/Amsterdam", 2026, 2026);
    struct row {
        std::int64_t utc;
        const char* offset;
        bool dst;
        const char* abbreviation;
    };
    // The first second of the new offset. The rows below test each change at this instant and one
    // second before it, so a change applied a second early or late fails.
    std::int64_t spring = utc_of(2026, 3, 29, 1, 0);
    std::int64_t autumn = utc_of(2026, 10, 25, 1, 0);
    for (const row& r : std::vector<row>{{utc_of(2026, 1, 15, 12, 0), "+01:00", false, "CET"},
                                         {spring - 1, "+01:00", false, "CET"},
                                         {spring, "+02:00", true, "CEST"},
                                         {autumn - 1, "+02:00", true, "CEST"},
                                         {autumn, "+01:00", false, "CET"}}) {
        const auto& o = zones::offset_at(z, r.utc);
        EXPECT_EQ(zones::offset_text(o.seconds), r.offset) << r.utc;
        EXPECT_EQ(o.is_dst, r.dst) << r.utc;
        EXPECT_EQ(zones::abbreviation_of(o), r.abbreviation) << r.utc;
    }
}

TEST(Zone, ClockTimesInTheGapAreNoneAndInTheFoldTwoEarlierFirst)
{
    SKIP_WITHOUT_TZDATA();
    auto z = opened("Europe/Amsterdam", 2026, 2026);
    struct gap_row {
        const char* zone;
        std::int64_t local;
        const char* before;
        const char* after;
    };
    // The first and last second of Amsterdam's missing hour, a reading inside Lord Howe's
    // half-hour gap from 02:00 to 02:30, and noon of a date that Kiritimati skipped whole.
    for (const gap_row& r : std::vector<gap_row>{
             {"Europe/Amsterdam", local_of(2026, 3, 29, 2, 0), "+01:00", "+02:00"},
             {"Europe/Amsterdam", local_of(2026, 3, 29, 2, 59, 59), "+01:00", "+02:00"},
             {"Australia/Lord_Howe", local_of(2026, 10, 4, 2, 15), "+10:30", "+11:00"},
             {"Pacific/Kiritimati", local_of(1994, 12, 31, 12, 0), "-10:00", "+14:00"}}) {
        // The zone is opened for the year of the reading itself, found from its day number. The
        // division truncates towards zero, which gives the right day for readings from 1970
        // onwards.
        int y = int(year_month_day{sys_days{days{r.local / 86400}}}.year());
        auto gap = zones::local_to_utc(opened(r.zone, y, y), r.local);
        // A reading in a gap names no instant, yet the result still carries the offsets on both
        // sides of the jump.
        EXPECT_EQ(gap.count, 0u) << r.zone << " " << r.local;
        EXPECT_EQ(zones::offset_text(gap.gap_before.seconds), r.before) << r.zone;
        EXPECT_EQ(zones::offset_text(gap.gap_after.seconds), r.after) << r.zone;
    }

    // The gap excludes its end: 03:00 is the first reading at +02:00, and 03:00 less two hours is
    // 01:00 UTC, the instant of the change.
    auto gap_end = zones::local_to_utc(z, local_of(2026, 3, 29, 3, 0));
    ASSERT_EQ(gap_end.count, 1u);
    EXPECT_EQ(gap_end.at[0].utc, utc_of(2026, 3, 29, 1, 0));

    // 02:30 is shown twice. Less two hours it is 00:30 UTC, less one hour 01:30 UTC; the earlier
    // instant, with the larger offset, must come first.
    auto fold = zones::local_to_utc(z, local_of(2026, 10, 25, 2, 30));
    ASSERT_EQ(fold.count, 2u);
    EXPECT_EQ(fold.at[0].utc, utc_of(2026, 10, 25, 0, 30));
    EXPECT_EQ(zones::offset_text(fold.at[0].in_force.seconds), "+02:00");
    EXPECT_EQ(fold.at[1].utc, utc_of(2026, 10, 25, 1, 30));
    EXPECT_EQ(zones::offset_text(fold.at[1].in_force.seconds), "+01:00");

    // 03:00 is the first reading after the fold. At +02:00 it would be 01:00 UTC, but +01:00 is
    // already in force then, so only 02:00 UTC remains.
    auto after = zones::local_to_utc(z, local_of(2026, 10, 25, 3, 0));
    ASSERT_EQ(after.count, 1u);
    EXPECT_EQ(after.at[0].utc, utc_of(2026, 10, 25, 2, 0));
}

// Every clock time that exists, once per offset it exists in, in the order they happen.
TEST(Zone, ClockTimesOfAChangeDayAreTheOnesThatExistInTimeOrder)
{
    SKIP_WITHOUT_TZDATA();
    auto z = opened("Europe/Amsterdam", 2026, 2026);
    struct row {
        std::int64_t day;
        std::vector<std::pair<std::string, std::int64_t>> expected; // offset, utc
    };
    // The grid holds five readings: 01:30, 02:00, 02:30, 03:00 and 03:30. In March 02:00 and 02:30
    // do not exist, which leaves three; in October both occur twice, which makes seven. The order
    // is by instant, so the second 02:00 comes after the first 02:30.
    std::vector<row> rows{
        {day_of(2026, 3, 29),
         {{"+01:00", utc_of(2026, 3, 29, 0, 30)},
          {"+02:00", utc_of(2026, 3, 29, 1, 0)},
          {"+02:00", utc_of(2026, 3, 29, 1, 30)}}},
        {day_of(2026, 10, 25),
         {{"+02:00", utc_of(2026, 10, 24, 23, 30)},
          {"+02:00", utc_of(2026, 10, 25, 0, 0)},
          {"+02:00", utc_of(2026, 10, 25, 0, 30)},
          {"+01:00", utc_of(2026, 10, 25, 1, 0)},
          {"+01:00", utc_of(2026, 10, 25, 1, 30)},
          {"+01:00", utc_of(2026, 10, 25, 2, 0)},
          {"+01:00", utc_of(2026, 10, 25, 2, 30)}}},
    };
    for (const auto& r : rows) {
        // Start, end and step are seconds of clock time from midnight, and the end is included:
        // 12600 is 03:30, which appears in both expected lists.
        auto got = zones::local_times(z, r.day, 5400, 12600, 1800); // 01:30 to 03:30
        // Fatal, because the loop below indexes both lists with the same counter.
        ASSERT_EQ(got.size(), r.expected.size()) << r.day;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(zones::offset_text(got[i].in_force.seconds), r.expected[i].first) << i;
            EXPECT_EQ(got[i].utc, r.expected[i].second) << i;
        }
    }
}

// A day's span runs from the first instant its date is shown to the first instant of the next day,
// so its length follows the clock change. For Amsterdam on 2026-03-29 it runs from 23:00 UTC the
// day before to 22:00 UTC, 23 hours. A skipped date has an empty span placed where the next day
// begins, which is why both Kiritimati rows share one begin.
TEST(Zone, ADayLastsFrom23To25HoursAndASkippedDayNone)
{
    SKIP_WITHOUT_TZDATA();
    struct row {
        const char* zone;
        std::int64_t day;
        std::int64_t begin;
        std::int64_t hours;
    };
    for (const row& r : std::vector<row>{
             {"Europe/Amsterdam", day_of(2026, 6, 1), utc_of(2026, 5, 31, 22, 0), 24},
             {"Europe/Amsterdam", day_of(2026, 3, 29), utc_of(2026, 3, 28, 23, 0), 23},
             {"Europe/Amsterdam", day_of(2026, 10, 25), utc_of(2026, 10, 24, 22, 0), 25},
             // Havana skips its midnight in March: the day begins at 01:00 CDT.
             {"America/Havana", day_of(2026, 3, 8), utc_of(2026, 3, 8, 5, 0), 23},
             // ... and shows its first hour twice in November.
             {"America/Havana", day_of(2026, 11, 1), utc_of(2026, 11, 1, 4, 0), 25},
             // Santiago puts its clocks back at midnight: Saturday ends at 24:00 -04.
             {"America/Santiago", day_of(2026, 4, 4), utc_of(2026, 4, 4, 3, 0), 25},
             {"America/Santiago", day_of(2026, 9, 6), utc_of(2026, 9, 6, 4, 0), 23},
             // Kiritimati went from UTC-10 to UTC+14 over the whole of 1994-12-31.
             {"Pacific/Kiritimati", day_of(1994, 12, 31), utc_of(1994, 12, 31, 10, 0), 0},
             {"Pacific/Kiritimati", day_of(1995, 1, 1), utc_of(1994, 12, 31, 10, 0), 24},
             {"UTC-7", day_of(2003, 10, 17), utc_of(2003, 10, 17, 7, 0), 24},
         }) {
        int y = int(year_month_day{sys_days{days{r.day}}}.year());
        auto z = opened(r.zone, y, y);
        auto span = zones::day_span(z, r.day);
        EXPECT_EQ(span.begin, r.begin) << r.zone << " " << r.day;
        EXPECT_EQ(span.end - span.begin, r.hours * 3600) << r.zone << " " << r.day;
    }
}

// The zones at the ends of the clock, and the SPA paper's instant at Golden, Colorado:
// there America/Denver keeps daylight time (-06:00); the paper's -7 is a fixed offset.
TEST(Zone, FarOffsetsAndTheGoldenExample)
{
    SKIP_WITHOUT_TZDATA();
    struct row {
        const char* zone;
        std::int64_t local;
        const char* offset;
        bool dst;
    };
    std::int64_t january = local_of(2026, 1, 15, 12, 0);
    // The same reading gives two instants: 18:30:30 UTC at Denver's -06:00 and 19:30:30 UTC at the
    // fixed -07:00.
    std::int64_t golden = local_of(2003, 10, 17, 12, 30, 30);
    for (const row& r :
         std::vector<row>{{"Pacific/Kiritimati", january, "+14:00", false},
                          {"Pacific/Apia", january, "+13:00", false},
                          {"Pacific/Tongatapu", january, "+13:00", false},
                          {"Pacific/Auckland", january, "+13:00", true},
                          {"Pacific/Auckland", local_of(2026, 7, 1, 12, 0), "+12:00", false},
                          {"Pacific/Honolulu", january, "-10:00", false},
                          {"America/Denver", golden, "-06:00", true},
                          {"UTC-7", golden, "-07:00", false}}) {
        int y = int(year_month_day{sys_days{days{r.local / 86400}}}.year());
        auto z = opened(r.zone, y, y);
        auto m = zones::local_to_utc(z, r.local);
        ASSERT_EQ(m.count, 1u) << r.zone;
        EXPECT_EQ(zones::offset_text(m.at[0].in_force.seconds), r.offset) << r.zone;
        EXPECT_EQ(m.at[0].in_force.is_dst, r.dst) << r.zone;
        // The round trip: instant plus offset must give back the reading, and looking the instant
        // up directly must give the same offset record.
        EXPECT_EQ(m.at[0].utc + m.at[0].in_force.seconds, r.local) << r.zone;
        EXPECT_EQ(zones::offset_at(z, m.at[0].utc), m.at[0].in_force) << r.zone;
    }
}

// Fixed offsets need no tzdata.
TEST(Zone, FixedOffsetsAndTheirSpellings)
{
    struct row {
        const char* name;
        std::int32_t seconds;
        const char* abbreviation;
    };
    // Hours may have one digit and minutes may be left out, but the abbreviation is always written
    // in full, so UTC+5:45 (5 * 3600 + 45 * 60 = 20700) comes back as UTC+05:45. A zero offset is
    // plain UTC.
    for (const row& r : std::vector<row>{{"UTC", 0, "UTC"},
                                         {"UTC+0", 0, "UTC"},
                                         {"UTC+05:30", 19800, "UTC+05:30"},
                                         {"UTC+5:45", 20700, "UTC+05:45"},
                                         {"UTC-7", -25200, "UTC-07:00"},
                                         {"UTC-09:30", -34200, "UTC-09:30"},
                                         {"UTC+14", 50400, "UTC+14:00"},
                                         {"UTC-12:00", -43200, "UTC-12:00"}}) {
        auto z = opened(r.name, 2026, 2026);
        EXPECT_TRUE(z.transitions.empty()) << r.name;
        // One instant in January and one in July, so a seasonal change in either hemisphere would
        // show.
        for (std::int64_t utc : {utc_of(2026, 1, 1, 0, 0), utc_of(2026, 7, 1, 12, 0)}) {
            EXPECT_EQ(zones::offset_at(z, utc).seconds, r.seconds) << r.name;
            EXPECT_FALSE(zones::offset_at(z, utc).is_dst) << r.name;
            EXPECT_EQ(zones::abbreviation_of(zones::offset_at(z, utc)), r.abbreviation) << r.name;
        }
    }
}

TEST(Zone, OffsetText)
{
    struct row {
        std::int32_t seconds;
        const char* text;
    };
    // Seconds are written only when they are not zero: 1172 is 19 minutes 32 seconds. The sign
    // belongs to the whole offset and not to the hours, so -1 keeps its minus although its hours
    // are 00.
    for (const row& r : std::vector<row>{{7200, "+02:00"},
                                         {-25200, "-07:00"},
                                         {20700, "+05:45"},
                                         {0, "+00:00"},
                                         {-34200, "-09:30"},
                                         {50400, "+14:00"},
                                         {1172, "+00:19:32"},
                                         {-1, "-00:00:01"}}) {
        EXPECT_EQ(zones::offset_text(r.seconds), r.text) << r.seconds;
    }
}

TEST(Zone, RefusesWhatIsNoZoneSayingWhich)
{
    // Offsets outside -12:00 to +14:00, minutes of 60 or more or not of two digits, and names that
    // are not plain relative zone paths. Some of the paths could lead to a real zone file, so they
    // must be refused for their form. The right/ tree counts leap seconds, which would shift its
    // instants from the counts used here. There is no skip: these refusals may not depend on
    // tzdata.
    for (const char* name : {"UTC+15",
                             "UTC+14:30",
                             "UTC-12:30",
                             "UTC-13",
                             "UTC+05:60",
                             "UTC+",
                             "UTC+1:2",
                             "UTC+123",
                             "UTC+05:300",
                             "UTC+a",
                             "../etc/passwd",
                             "/etc/passwd",
                             "Europe/../../etc/passwd",
                             "Europe//Amsterdam",
                             "Europe/Amsterdam/",
                             "Europe/Amst erdam",
                             "",
                             "-rf",
                             "../zoneinfo/Europe/Amsterdam",
                             "Europe/../Europe/Amsterdam",
                             "right/Europe/Amsterdam"}) {
        auto z = zones::open_zone(name, 2026, 2026);
        EXPECT_FALSE(z.value.has_value()) << name;
        EXPECT_NE(z.error.find(std::string("'") + name + "'"), std::string::npos)
            << name << ": " << z.error;
    }
    // A first year too low, a last year too high, and a range that runs backwards. The zone is
    // UTC, which opens elsewhere, so only the years can be the cause.
    for (auto [first, last] : {std::pair{-2001, 2000}, {2000, 6001}, {2027, 2026}}) {
        auto z = zones::open_zone("UTC", first, last);
        EXPECT_FALSE(z.value.has_value()) << first << ".." << last;
        EXPECT_FALSE(z.error.empty());
    }
}

// glibc would take these for UTC without a word.
TEST(Zone, RefusesAZoneTheDatabaseDoesNotHave)
{
    SKIP_WITHOUT_TZDATA();
    // Two names with no file, one that is a directory of zones, and one that is a table in the
    // database but not a zone: existing under the directory is not enough.
    for (const char* name : {"Europe/Atlantis", "America", "Mars/Olympus_Mons", "iso3166.tab"}) {
        auto z = zones::open_zone(name, 2026, 2026);
        EXPECT_FALSE(z.value.has_value()) << name;
        EXPECT_NE(z.error.find(name), std::string::npos) << z.error;
    }
}

// TZ is state of the whole process, so opening a zone must leave it untouched. Both starting
// states are tried, because restoring an unset TZ means removing it, not setting it to an empty
// value.
TEST(Zone, PutsTheProcessTimeZoneBackAsItWas)
{
    SKIP_WITHOUT_TZDATA();
    setenv("TZ", "Asia/Kolkata", 1);
    opened("Europe/Amsterdam", 2026, 2026);
    ASSERT_NE(std::getenv("TZ"), nullptr);
    EXPECT_STREQ(std::getenv("TZ"), "Asia/Kolkata");
    unsetenv("TZ");
    opened("America/Denver", 2026, 2026);
    EXPECT_EQ(std::getenv("TZ"), nullptr);
}

// A minute at a time over a year, forwards, then jumping back and forth: the cursor
// answers as the table does.
TEST(Zone, CursorAnswersAsTheTableDoes)
{
    SKIP_WITHOUT_TZDATA();
    for (const char* name : {"Europe/Amsterdam", "Pacific/Auckland", "UTC+05:30"}) {
        auto z = opened(name, 2026, 2026);
        auto c = zones::cursor_on(z);
        // Mismatches are counted and checked once, since a failure per minute could print 525600
        // messages for a zone.
        std::size_t differing = 0;
        for (std::int64_t t = utc_of(2026, 1, 1, 0, 0); t < utc_of(2027, 1, 1, 0, 0); t += 60) {
            differing += !(zones::offset_at(c, t) == zones::offset_at(z, t));
        }
        EXPECT_EQ(differing, 0u) << name;
        // The same cursor goes on from the end of the year, so these jumps test it with state left
        // by the walk: back to each change and the second before it, then to the year's last day
        // and its first.
        for (std::int64_t t : {utc_of(2026, 10, 25, 1, 0), utc_of(2026, 10, 25, 0, 59, 59),
                               utc_of(2026, 3, 29, 1, 0), utc_of(2026, 3, 29, 0, 59, 59),
                               utc_of(2026, 12, 31, 23, 0), utc_of(2026, 1, 1, 0, 0)}) {
            EXPECT_EQ(zones::offset_at(c, t), zones::offset_at(z, t)) << name << " " << t;
        }
    }
}

// Over whole years, in zones that change by an hour, by half an hour (Lord Howe), at
// midnight and by a whole day: every instant is among those its clock reading names,
// and each local day begins when the clocks first read it and ends where the next begins.
TEST(Zone, ClockReadingsAndDaysAgreeWithTheOffsetsOverWholeYears)
{
    SKIP_WITHOUT_TZDATA();
    for (auto [name, y] : {std::pair{"Europe/Amsterdam", 2026},
                           {"Australia/Lord_Howe", 2026},
                           {"America/Santiago", 2026},
                           {"America/Havana", 2026},
                           {"Pacific/Kiritimati", 1994}}) {
        auto z = opened(name, y, y + 1);
        std::size_t missing = 0;
        // Steps of 450 seconds divide the half hour evenly, so the walk lands exactly on changes
        // made on the hour or half hour.
        for (std::int64_t t = utc_of(y, 1, 1, 0, 0); t < utc_of(y + 2, 1, 1, 0, 0); t += 450) {
            // From instant to reading and back. In a fold the reading names two instants, so it is
            // enough that one of them is t with the offset in force at t.
            auto m = zones::local_to_utc(z, t + zones::offset_at(z, t).seconds);
            bool found = false;
            for (std::size_t i = 0; i < m.count; ++i) {
                found = found || (m.at[i].utc == t && m.at[i].in_force == zones::offset_at(z, t));
            }
            missing += !found;
        }
        EXPECT_EQ(missing, 0u) << name;
        auto reading = [&](std::int64_t t) { return t + zones::offset_at(z, t).seconds; };
        for (std::int64_t d = day_of(y, 1, 1); d < day_of(y + 2, 1, 1); ++d) {
            auto span = zones::day_span(z, d);
            // Days meet with no hole or overlap. The last pass asks for 1 January of y + 2, one
            // day past the years opened.
            EXPECT_EQ(span.end, zones::day_span(z, d + 1).begin) << name << " " << d;
            // At least midnight, not exactly: Havana's March day begins at 01:00, and at the start
            // of Kiritimati's skipped date the clock already reads the next one. One second
            // earlier the clock must still read an earlier date, so the begin cannot be late.
            EXPECT_GE(reading(span.begin), d * 86400) << name << " " << d;
            EXPECT_LT(reading(span.begin - 1), d * 86400) << name << " " << d;
        }
    }
}

} // namespace
