// Calendar dates and timestamps: the proleptic Gregorian calendar day by day, the forms
// of a date and a timestamp that are taken, and each refusal.
#include "table/values/dates.hpp"
#include "table/values/timestamps.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Does not use date_of or serial_of to move on, so an error in either cannot hide itself by also
// shifting the expected date.
TEST(Dates, EveryDayFromYear0To9999FollowsTheOneBefore)
{
    // Walked by the month lengths alone: the serial grows by one a day, the day of the
    // year counts up from 1, and the serial's date is the day walked to.
    table::civil_date date{0, 1, 1};
    std::int64_t serial = table::serial_of(date);
    // Fixes the origin of the serials. The walk alone would also pass if each serial were off by
    // the same amount.
    EXPECT_EQ(table::serial_of({1970, 1, 1}), 0);
    int day_of_year = 1;
    for (;;) {
        ASSERT_EQ(table::serial_of(date), serial);
        table::civil_date back = table::date_of(serial);
        // Fatal, as are the others in the loop: over three and a half million days are walked, and
        // one wrong day would usually make the rest fail too.
        ASSERT_TRUE(back.year == date.year && back.month == date.month && back.day == date.day)
            << serial;
        ASSERT_EQ(table::day_of_year(date), day_of_year);
        // Left before the date moves on, so the year 10000, which has no four-digit form, is not
        // asked for.
        if (date.year == 9999 && date.month == 12 && date.day == 31)
            break;
        ++serial;
        ++day_of_year;
        // After 2023-12-31 the day becomes 32, more than 31, so it returns to 1; the month becomes
        // 13 and returns to 1; the year becomes 2024 and the day of the year starts again at 1.
        if (++date.day > table::days_in_month(date.year, date.month)) {
            date.day = 1;
            if (++date.month > 12) {
                date.month = 1;
                ++date.year;
                day_of_year = 1;
            }
        }
    }
}

TEST(Dates, LeapYearsAndTheLastDayOfTheYear)
{
    struct year_case {
        int year;
        bool leap;
    };
    // Years divisible by 100 are leap years only when 400 divides them too: 1900 and 2100 are not,
    // 2000 and 0 are.
    for (auto [year, leap] : {year_case{1900, false}, year_case{2000, true}, year_case{2024, true},
                              year_case{2026, false}, year_case{2100, false}, year_case{0, true}}) {
        EXPECT_EQ(table::is_leap_year(year), leap) << year;
        EXPECT_EQ(table::day_of_year({year, 12, 31}), leap ? 366 : 365) << year;
        // 1 March is the first date that a leap day moves: 31 + 28 + 1 = 60, or 61.
        EXPECT_EQ(table::day_of_year({year, 3, 1}), leap ? 61 : 60) << year;
    }
}

TEST(Dates, TheFormYyyyMmDdAndEachRefusal)
{
    auto date = table::parse_date("2024-02-29");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->year, 2024);
    EXPECT_EQ(date->month, 2);
    EXPECT_EQ(date->day, 29);
    // Ten characters and a closing zero. The array starts zeroed, so the text ends properly
    // whether or not put_date writes the zero.
    char text[11] = {};
    // A year below 1000 is filled with zeros to four digits, so the width stays the same.
    table::put_date(text, {33, 7, 4});
    EXPECT_STREQ(text, "0033-07-04");

    struct refused {
        const char* text;
        const char* fault;
    };
    // The shape is judged first, then the month, then the day, as the month's name and length are
    // needed to say what is wrong with the day. Day 0 is therefore answered with the length of
    // January.
    const refused cases[] = {
        {"2026-02-29", "'2026-02-29' is not a date: February 2026 has 28 days"},
        {"2026-04-31", "'2026-04-31' is not a date: April 2026 has 30 days"},
        {"2026-00-10", "'2026-00-10' is not a date: there is no month 0"},
        {"2026-01-00", "'2026-01-00' is not a date: January 2026 has 31 days"},
        {"2026-1-01", "'2026-1-01' is not a date (YYYY-MM-DD)"},
        {"26-01-01", "'26-01-01' is not a date (YYYY-MM-DD)"},
        {"2026/01/01", "'2026/01/01' is not a date (YYYY-MM-DD)"},
        {"2026-01-01T", "'2026-01-01T' is not a date (YYYY-MM-DD)"},
        {"", "'' is not a date (YYYY-MM-DD)"},
    };
    for (const auto& c : cases) {
        // Both functions are asked about the same text, since a caller that gets no date relies on
        // date_fault to say why.
        EXPECT_FALSE(table::parse_date(c.text)) << c.text;
        EXPECT_EQ(table::date_fault(c.text), c.fault);
    }
}

TEST(Timestamps, EachFormOfTheTimeAndOfTheOffset)
{
    struct taken {
        const char* text;
        int day;
        double hours;
        // Minutes east of UTC. No value means that the text gave no offset, which differs from Z,
        // an offset of 0.
        std::optional<int> offset;
    };
    // 10:30:36 is 10.5 + 36 / 3600 = 10.51 hours. The sign applies to the hours and the minutes of
    // an offset: -0930 is -(9 * 60 + 30) = -570. 24:00 stays 24 hours on the day written and does
    // not become 0 on the next.
    const taken cases[] = {
        {"2026-02-03T10:30", 3, 10.5, std::nullopt},
        {"2026-02-03 10:30", 3, 10.5, std::nullopt},
        {"2026-02-03T10:30:36", 3, 10.51, std::nullopt},
        {"2026-02-03T10:30:36.5", 3, 10.5 + 36.5 / 3600, std::nullopt},
        {"2026-02-03T10:30:36,5Z", 3, 10.5 + 36.5 / 3600, 0}, // ISO 8601's decimal comma
        {"2026-02-03T00:00Z", 3, 0, 0},
        {"2026-02-03T10:30+05:30", 3, 10.5, 330},
        {"2026-02-03T10:30:00+0545", 3, 10.5, 345},
        {"2026-02-03T10:30+05", 3, 10.5, 300},
        {"2026-02-03T10:30-06:00", 3, 10.5, -360},
        {"2026-02-03T10:30:00.000-0930", 3, 10.5, -570},
        {"2026-02-03T24:00", 3, 24, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        table::timestamp_reading reading = table::read_timestamp(c.text);
        // Fatal for this case, because the value is compared only when the text was taken.
        ASSERT_EQ(reading.fault, "");
        EXPECT_EQ(reading.value.date.day, c.day);
        // Allows a few units in the last place, since the expected sum and the reader may round
        // differently.
        EXPECT_DOUBLE_EQ(reading.value.clock_hours, c.hours);
        EXPECT_EQ(reading.value.offset_minutes, c.offset);
    }
}

TEST(Timestamps, RefusalsSayWhatIsWrong)
{
    const char* const shape = " is not a timestamp (YYYY-MM-DDTHH:MM[:SS[.fraction]][offset])";
    struct refused {
        std::string text;
        std::string fault;
    };
    // A wrong date is reported with the date alone, a wrong time with the part up to its last
    // digit, and a wrong offset with the text after the time. So ' CET' keeps its blank. +15:00
    // has a proper form and is refused only for its size, with a message of its own.
    const refused cases[] = {
        {"2026-02-03", "'2026-02-03'" + std::string(shape)},
        {"2026-02-03T1030", "'2026-02-03T1030'" + std::string(shape)},
        {"2026-02-03t10:30", "'2026-02-03t10:30'" + std::string(shape)},
        {"2026-02-03T1x:30", "'2026-02-03T1x:30'" + std::string(shape)},
        {"2026-02-30T10:30", "'2026-02-30' is not a date: February 2026 has 28 days"},
        {"2026-02-03T25:00", "'2026-02-03T25:00' is not a timestamp: there is no time of day "
                             "25:00"},
        {"2026-02-03T10:60", "'2026-02-03T10:60' is not a timestamp: there is no time of day "
                             "10:60"},
        {"2026-02-03T24:00:01", "'2026-02-03T24:00:01' is not a timestamp: there is no time of "
                                "day 24:00:01"},
        {"2026-02-03T10:30:61", "'2026-02-03T10:30:61' is not a timestamp: there is no time of "
                                "day 10:30:61"},
        {"2026-02-03T10:30:5", "'2026-02-03T10:30:5' is not a timestamp: the seconds are not SS "
                               "or SS.fraction"},
        {"2026-02-03T10:30:05.", "'2026-02-03T10:30:05.' is not a timestamp: the seconds are "
                                 "not SS or SS.fraction"},
        {"2026-02-03T10:30:05,", "'2026-02-03T10:30:05,' is not a timestamp: the seconds are "
                                 "not SS or SS.fraction"},
        {"2026-02-03T10:30:05,5.5", "'2026-02-03T10:30:05,5.5' is not a timestamp: the seconds "
                                    "are not SS or SS.fraction"},
        {"2026-02-03T10:30:05.5,5", "'2026-02-03T10:30:05.5,5' is not a timestamp: the seconds "
                                    "are not SS or SS.fraction"},
        {"2026-02-03T10:30+5", "'2026-02-03T10:30+5' is not a timestamp: '+5' is not an offset "
                               "(Z, +HH:MM, +HHMM or +HH)"},
        {"2026-02-03T10:30 CET", "'2026-02-03T10:30 CET' is not a timestamp: ' CET' is not an "
                                 "offset (Z, +HH:MM, +HHMM or +HH)"},
        {"2026-02-03T10:30+05:60", "'2026-02-03T10:30+05:60' is not a timestamp: '+05:60' is "
                                   "not an offset (Z, +HH:MM, +HHMM or +HH)"},
        {"2026-02-03T10:30+15:00", "'2026-02-03T10:30+15:00' is not a timestamp: its offset is "
                                   "beyond -12:00 to +14:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table::read_timestamp(c.text).fault, c.fault) << c.text;
}

TEST(Timestamps, WrittenWithSecondsAFractionWhenThereIsOneAndTheOffset)
{
    struct written {
        double hours;
        int offset;
        const char* text;
    };
    // Seconds are always written, a fraction only when it is not zero and without closing zeros. 1
    // / 3600000000 of an hour is one microsecond. 24 hours stays 24:00:00 on the same date, and an
    // offset of 0 is written +00:00, not Z.
    const written cases[] = {
        {10.5, -360, "2026-02-03T10:30:00-06:00"},
        {0, 0, "2026-02-03T00:00:00+00:00"},
        {10.5 + 36.25 / 3600, 345, "2026-02-03T10:30:36.25+05:45"},
        {1.0 / 3600000000, -570, "2026-02-03T00:00:00.000001-09:30"},
        {24, 840, "2026-02-03T24:00:00+14:00"},
    };
    for (const auto& c : cases) {
        // put_timestamp returns the end of what it wrote, and the string is built from the two
        // pointers, so no closing zero is needed in the array.
        char text[table::longest_timestamp];
        char* end = table::put_timestamp(text, {2026, 2, 3}, c.hours, c.offset);
        EXPECT_EQ(std::string(text, end), c.text);
    }
}

} // namespace
