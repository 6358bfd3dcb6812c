// Sunrise, transit and sunset of a local day: the almanac's times to the minute, the
// paper's example, days far from UTC, days of 23 hours, and the polar day, night and the
// days between where the sun grazes the horizon.
#include "solar/spa.hpp"
#include "solar/sun_events.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>

namespace {

constexpr double radian = std::numbers::pi / 180.0;

// Unix seconds at the start of a local calendar day at a UTC offset (hours).
double day_begin(int year, int month, int day, double utc_offset)
{
    return solar::unix_seconds_of_julian_day(solar::julian_day(year, month, day)) -
           utc_offset * 3600.0;
}

// Seconds after local midnight.
double local_seconds(double t, double begin) { return t - begin; }

// HH:MM of a local time, to the nearest minute.
std::string clock_minutes(double seconds)
{
    long minutes = std::lround(seconds / 60.0);
    char text[48];
    std::snprintf(text, sizeof text, "%02ld:%02ld", minutes / 60, minutes % 60);
    return text;
}

// The sun's geocentric altitude, degrees, from the instant's own α, δ and ν.
double altitude(double t, double latitude, double longitude, double delta_t)
{
    solar::spa_instant s = solar::spa_instant_at(t, delta_t);
    double h = (s.nu + longitude - s.alpha) * radian;
    return std::asin(std::sin(latitude * radian) * s.sin_delta +
                     std::cos(latitude * radian) * s.cos_delta * std::cos(h)) /
           radian;
}

// The sun's hour angle, degrees, -180 to 180.
double hour_angle(double t, double longitude, double delta_t)
{
    solar::spa_instant s = solar::spa_instant_at(t, delta_t);
    return std::remainder(s.nu + longitude - s.alpha, 360.0);
}

struct site_day {
    const char* name;
    int year, month, day;
    double latitude, longitude, utc_offset, delta_t;
    double hours; // the local day's length
};

// Every reported event lies within the day, the sun stands at h0' at each rise and set
// and on the meridian at the transit, and the day's daylight agrees with its events.
solar::sun_events check_day(const site_day& d)
{
    double begin = day_begin(d.year, d.month, d.day, d.utc_offset);
    double end = begin + d.hours * 3600.0;
    solar::sun_events e = solar::sun_events_between(begin, end, d.latitude, d.longitude, d.delta_t);
    SCOPED_TRACE(d.name);
    for (auto [has, at] : {std::pair{e.has_sunrise, e.sunrise}, std::pair{e.has_sunset, e.sunset}})
        if (has) {
            EXPECT_GE(at, begin);
            EXPECT_LT(at, end);
            EXPECT_NEAR(altitude(at, d.latitude, d.longitude, d.delta_t), solar::sunrise_altitude,
                        1e-4);
        }
    EXPECT_TRUE(e.has_transit);
    EXPECT_GE(e.transit, begin);
    EXPECT_LT(e.transit, end);
    EXPECT_NEAR(hour_angle(e.transit, d.longitude, d.delta_t), 0.0, 1e-4);
    if (e.has_sunrise && e.has_sunset && !e.sunset_before_sunrise) {
        EXPECT_NEAR(e.daylight_seconds, e.sunset - e.sunrise, 1e-6);
    }
    return e;
}

TEST(SunEvents, TheAlmanacsRiseAndSetToTheMinute)
{
    // Latitude 39, longitude -105, UTC-7, 2015.
    struct almanac_day {
        int month, day;
        const char* sunrise;
        const char* sunset;
    };
    const almanac_day days[] = {
        {1, 2, "07:19", "16:49"},
        {4, 2, "05:43", "18:24"},
        {8, 2, "05:01", "19:10"},
        {12, 2, "07:01", "16:38"},
    };
    for (const almanac_day& a : days) {
        site_day d{"almanac", 2015, a.month, a.day, 39.0, -105.0, -7.0, 67.6, 24.0};
        solar::sun_events e = check_day(d);
        double begin = day_begin(2015, a.month, a.day, -7.0);
        EXPECT_EQ(clock_minutes(local_seconds(e.sunrise, begin)), a.sunrise);
        EXPECT_EQ(clock_minutes(local_seconds(e.sunset, begin)), a.sunset);
    }
}

TEST(SunEvents, ThePapersRiseTransitAndSet)
{
    // 2003-10-17 at Golden, UTC-7: sunrise 06:12:43, transit 11:46:04, sunset 17:20:19.
    // The paper's sunset is that of its UT day, which at UTC-7 is the local evening
    // before: 17:20:19 is the sunset of the 16th; the 17th's comes 88 s earlier.
    site_day d{"Golden", 2003, 10, 17, 39.742476, -105.1786, -7.0, 67.0, 24.0};
    solar::sun_events e = check_day(d);
    double begin = day_begin(2003, 10, 17, -7.0);
    EXPECT_NEAR(local_seconds(e.sunrise, begin), 6 * 3600 + 12 * 60 + 43, 1.0);
    EXPECT_NEAR(local_seconds(e.transit, begin), 11 * 3600 + 46 * 60 + 4, 1.0);
    EXPECT_LT(local_seconds(e.sunset, begin), 17 * 3600 + 20 * 60 + 19 - 60);

    site_day before{"Golden, the day before", 2003, 10, 16, 39.742476, -105.1786, -7.0, 67.0, 24.0};
    solar::sun_events b = check_day(before);
    EXPECT_NEAR(local_seconds(b.sunset, day_begin(2003, 10, 16, -7.0)), 17 * 3600 + 20 * 60 + 19,
                1.0);
}

TEST(SunEvents, DaysFarFromUtcAndOf23And25HoursHoldTheirOwnEvents)
{
    // Apia at UTC+13 and Honolulu at UTC-10: the local day's morning sunrise and evening
    // sunset fall in the neighbouring UT days. Amsterdam's days when clocks change.
    const site_day days[] = {
        {"Apia", 2026, 6, 21, -13.83, -171.76, 13.0, 69.0, 24.0},
        {"Kiritimati", 2026, 12, 21, 1.87, -157.43, 14.0, 69.0, 24.0},
        {"Honolulu", 2026, 6, 21, 21.31, -157.86, -10.0, 69.0, 24.0},
        {"Amsterdam, spring", 2026, 3, 29, 52.37, 4.9, 1.0, 69.0, 23.0},
        {"Amsterdam, autumn", 2026, 10, 25, 52.37, 4.9, 2.0, 69.0, 25.0},
    };
    for (const site_day& d : days) {
        solar::sun_events e = check_day(d);
        double begin = day_begin(d.year, d.month, d.day, d.utc_offset);
        ASSERT_TRUE(e.has_sunrise && e.has_sunset) << d.name;
        EXPECT_EQ(e.polar, solar::polar_state::none) << d.name;
        // Morning and evening of the local day, in order.
        EXPECT_GT(local_seconds(e.sunrise, begin), 4.5 * 3600) << d.name;
        EXPECT_LT(local_seconds(e.sunrise, begin), 9.5 * 3600) << d.name;
        EXPECT_LT(e.sunrise, e.transit) << d.name;
        EXPECT_LT(e.transit, e.sunset) << d.name;
        EXPECT_GT(local_seconds(e.sunset, begin), 16.5 * 3600) << d.name;
    }
}

TEST(SunEvents, PolarDayPolarNightAndTheGrazingDaysBetween)
{
    // Tromsø, 69.65 N, at UTC+2 in summer and UTC+1 in winter.
    site_day midsummer{"Tromsø, midsummer", 2026, 6, 21, 69.65, 18.96, 2.0, 69.0, 24.0};
    solar::sun_events summer = check_day(midsummer);
    EXPECT_EQ(summer.polar, solar::polar_state::day);
    EXPECT_FALSE(summer.has_sunrise || summer.has_sunset);
    EXPECT_EQ(summer.daylight_seconds, 86400.0);

    site_day midwinter{"Tromsø, midwinter", 2026, 12, 21, 69.65, 18.96, 1.0, 69.0, 24.0};
    solar::sun_events winter = check_day(midwinter);
    EXPECT_EQ(winter.polar, solar::polar_state::night);
    EXPECT_FALSE(winter.has_sunrise || winter.has_sunset);
    EXPECT_EQ(winter.daylight_seconds, 0.0);

    // 17 May: the sun sets just after midnight and rises an hour later, the last night
    // before the midnight sun; the day's sunset is the early one.
    site_day grazing{"Tromsø, 17 May", 2026, 5, 17, 69.65, 18.96, 2.0, 69.0, 24.0};
    solar::sun_events may = check_day(grazing);
    EXPECT_EQ(may.polar, solar::polar_state::none);
    ASSERT_TRUE(may.has_sunrise && may.has_sunset);
    EXPECT_TRUE(may.sunset_before_sunrise);
    EXPECT_NEAR(may.daylight_seconds, 86400.0 - (may.sunrise - may.sunset), 1e-6);
    // The sun stays up from sunrise to the day's end.
    for (double t = may.sunrise + 600.0; t < day_begin(2026, 5, 18, 2.0); t += 600.0)
        EXPECT_GT(altitude(t, 69.65, 18.96, 69.0), solar::sunrise_altitude);
}

// Near the start and end of the polar day in clocks far behind the sun's, a day may end
// after the sun has set and risen again, or start between an early set and a rise: its
// daylight is the time the sun stands above h0', counted here minute by minute (the
// middle of each minute, so each crossing within the day adds at most 30 s of doubt).
TEST(SunEvents, DaylightIsTheTimeTheSunStandsAboveTheHorizonOnGrazingDays)
{
    struct grazing {
        double latitude, longitude, utc_offset;
        int month, first_day, last_day;
    };
    const grazing spans[] = {
        {69.65, 18.96, 0.0, 5, 8, 20},   // Tromsø in UTC: the night before 23:00
        {69.65, 18.96, -2.0, 7, 22, 31}, // and two hours behind: the last short nights
        {-66.0, 110.0, 4.0, 11, 14, 24}, // Casey's latitude, in a clock ahead of the sun
    };
    solar::spa_knots knots;
    for (const grazing& g : spans)
        for (int day = g.first_day; day <= g.last_day; ++day) {
            double begin = day_begin(2026, g.month, day, g.utc_offset);
            double end = begin + 86400.0;
            solar::sun_events e =
                solar::sun_events_between(begin, end, g.latitude, g.longitude, 69.0);
            int minutes_up = 0;
            int changes = 0;
            bool was_up = false;
            for (int minute = 0; minute < 1440; ++minute) {
                solar::spa_instant s =
                    solar::spa_instant_at(begin + 60.0 * minute + 30.0, 69.0, &knots);
                double h = (s.nu + g.longitude - s.alpha) * radian;
                double sin_altitude = std::sin(g.latitude * radian) * s.sin_delta +
                                      std::cos(g.latitude * radian) * s.cos_delta * std::cos(h);
                bool up = std::asin(sin_altitude) / radian > solar::sunrise_altitude;
                minutes_up += up ? 1 : 0;
                changes += minute > 0 && up != was_up ? 1 : 0;
                was_up = up;
            }
            SCOPED_TRACE(testing::Message() << g.latitude << " " << g.month << "-" << day);
            EXPECT_NEAR(e.daylight_seconds, 60.0 * minutes_up, 30.0 * changes + 1e-6);
            EXPECT_EQ(e.has_sunrise || e.has_sunset, changes > 0);
        }
}

// With knots kept from day to day (and a small table that works them out again), each
// day's events are those of the sun in full at the UT days' midnights: the same to a
// millisecond, the same polar days and nights, over a year at a grazing latitude and
// at one far from UTC.
TEST(SunEvents, KeptKnotsGiveEachDayTheSameEvents)
{
    struct site {
        double latitude, longitude, utc_offset;
        std::size_t most_kept;
    };
    for (const site& p : {site{69.65, 18.96, 1.0, 2048}, site{-14.3, -170.7, 13.0, 8}}) {
        solar::spa_knots knots;
        knots.most_kept = p.most_kept;
        for (int day = 0; day < 365; day += 2) {
            double begin = day_begin(2026, 1, 1, p.utc_offset) + day * 86400.0;
            solar::sun_events full =
                solar::sun_events_between(begin, begin + 86400.0, p.latitude, p.longitude, 69.0);
            solar::sun_events kept = solar::sun_events_between(begin, begin + 86400.0, p.latitude,
                                                               p.longitude, 69.0, &knots);
            SCOPED_TRACE(testing::Message() << p.latitude << " day " << day);
            ASSERT_EQ(kept.has_sunrise, full.has_sunrise);
            ASSERT_EQ(kept.has_sunset, full.has_sunset);
            ASSERT_EQ(kept.has_transit, full.has_transit);
            EXPECT_EQ(kept.polar, full.polar);
            EXPECT_EQ(kept.sunset_before_sunrise, full.sunset_before_sunrise);
            for (auto [a, b] :
                 {std::pair{kept.sunrise, full.sunrise}, std::pair{kept.sunset, full.sunset},
                  std::pair{kept.transit, full.transit},
                  std::pair{kept.daylight_seconds, full.daylight_seconds}})
                EXPECT_NEAR(a, b, 1e-3);
        }
    }
}

TEST(SunEvents, TheYearsAtTheEndsOfTheAlgorithmsRange)
{
    const site_day days[] = {
        {"-1999, Amsterdam", -1999, 6, 21, 52.37, 4.9, 0.0, 45000.0, 24.0},
        {"5999, Sydney", 5999, 12, 21, -33.87, 151.21, 10.0, 120000.0, 24.0},
        {"1582, Rome, Julian", 1582, 10, 4, 41.9, 12.5, 1.0, 120.0, 24.0},
    };
    for (const site_day& d : days) {
        solar::sun_events e = check_day(d);
        EXPECT_TRUE(e.has_sunrise && e.has_sunset) << d.name;
    }
}
} // namespace
