// The sun as a site sees it: the equation of time and Spencer's declination against an
// almanac's formulas, the sun's position and sunrise and sunset against a computation of
// their own in double precision and against Duffie & Beckman's worked examples.
#include "solar/geometry.hpp"
#include "solar/sun.hpp"

#include "support/same_results.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using solar::tracking;

constexpr double pi = std::numbers::pi;
constexpr double radian = pi / 180.0;

double sin_deg(double degrees) { return std::sin(degrees * radian); }
double cos_deg(double degrees) { return std::cos(degrees * radian); }

// The sun's declination (degrees) and the equation of time (minutes) at noon UTC of
// day `n` of 2026, by the almanac's low-precision formulas (mean anomaly, ecliptic
// longitude, obliquity): a way of its own, good to about 0.01 degree.
struct almanac_sun {
    double declination;
    double equation_of_time;
};

almanac_sun almanac(int n)
{
    double d = 9496.0 + n - 0.5; // days from 2000-01-01 12:00 UTC to noon of day n, 2026
    double g = 357.529 + 0.98560028 * d;
    double q = 280.459 + 0.98564736 * d;
    double l = q + 1.915 * sin_deg(g) + 0.020 * sin_deg(2 * g);
    double e = 23.439 - 0.00000036 * d;
    double declination = std::asin(sin_deg(e) * sin_deg(l)) / radian;
    double right_ascension = std::atan2(cos_deg(e) * sin_deg(l), cos_deg(l)) / radian;
    double difference = std::remainder(q - right_ascension, 360.0);
    return {declination, 4.0 * difference};
}

TEST(sun, spencer_is_near_the_almanacs_declination_and_cooper_is_not)
{
    double spencer_worst = 0;
    double cooper_worst = 0;
    double time_worst = 0;
    for (int n = 1; n <= 365; ++n) {
        almanac_sun sun = almanac(n);
        double spencer = solar::spencer_declination(n) / radian;
        double cooper = 23.45 * sin_deg(360.0 * (284 + n) / 365);
        spencer_worst = std::max(spencer_worst, std::fabs(spencer - sun.declination));
        cooper_worst = std::max(cooper_worst, std::fabs(cooper - sun.declination));
        time_worst =
            std::max(time_worst, std::fabs(solar::equation_of_time(n) - sun.equation_of_time));
    }
    EXPECT_LT(spencer_worst, 0.3);
    EXPECT_GT(cooper_worst, 1.0); // the error this method is there to avoid
    EXPECT_LT(time_worst, 0.7);   // minutes
}

TEST(sun, the_worked_examples_of_duffie_and_beckman)
{
    // Example 1.5.1: Madison, February 3, 10:30 Central Standard Time: E = -13.5 minutes,
    // solar time 10:19.
    EXPECT_NEAR(solar::equation_of_time(34), -13.5, 0.05);
    double solar_time = 10.5 + solar::clock_to_solar(-89.4, -6, solar::equation_of_time(34));
    EXPECT_NEAR(solar_time * 60, 10 * 60 + 19, 0.5);

    // Example 1.6.2: latitude 43, 9:30 solar time on February 13 (zenith 66.5, azimuth
    // -40.0) and 18:30 on July 1 (79.6, 112.0); the book's declinations are Cooper's.
    struct worked {
        float day;
        float time;
        double zenith;
        double azimuth;
    };
    const worked cases[] = {{44, 9.5f, 66.5, -40.0}, {182, 18.5f, 79.6, 112.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        solar::results r = solar::compute({tracking::fix, 43, c.day, 0, 0, c.time});
        solar::sun_position sun = solar::find_sun_position(r);
        EXPECT_NEAR(90.0 - sun.altitude, c.zenith, 0.1);
        ASSERT_TRUE(sun.azimuth_known);
        EXPECT_NEAR(sun.azimuth, c.azimuth, 0.15);
    }
}

// A site's clock time as the test works it out alone, in double precision: Cooper's
// declination, Spencer's equation of time, the altitude by its arcsine and the azimuth
// by the two-argument arctangent.
struct own_row {
    double solar_time;
    double altitude;
    double azimuth; // from due south, west positive
    double sunrise; // clock time
    double sunset;
    double day_hours;
};

own_row own_computation(double latitude, double longitude, double offset, int day, double clock)
{
    double b = 2 * pi * (day - 1) / 365;
    double e = 229.18 * (0.000075 + 0.001868 * std::cos(b) - 0.032077 * std::sin(b) -
                         0.014615 * std::cos(2 * b) - 0.04089 * std::sin(2 * b));
    double correction = (4 * (longitude - 15 * offset) + e) / 60;
    double delta = 23.45 * sin_deg(360.0 * (284 + day) / 365);
    own_row row;
    row.solar_time = clock + correction;
    double omega = 15 * (row.solar_time - 12);
    row.altitude = std::asin(sin_deg(latitude) * sin_deg(delta) +
                             cos_deg(latitude) * cos_deg(delta) * cos_deg(omega)) /
                   radian;
    row.azimuth = std::atan2(sin_deg(omega) * cos_deg(delta),
                             cos_deg(omega) * cos_deg(delta) * sin_deg(latitude) -
                                 sin_deg(delta) * cos_deg(latitude)) /
                  radian;
    double sunset = std::acos(-std::tan(latitude * radian) * std::tan(delta * radian)) / radian;
    row.sunrise = 12 - sunset / 15 - correction;
    row.sunset = 12 + sunset / 15 - correction;
    row.day_hours = 2 * sunset / 15;
    return row;
}

TEST(sun, clock_time_position_sunrise_and_sunset_of_five_sites)
{
    struct site {
        const char* name;
        float latitude;
        double longitude, offset;
        int day;
        double clock;
    };
    const site sites[] = {
        {"Madison", 43.07f, -89.4, -6, 34, 10.5}, {"Boulder", 40, -105, -7, 172, 12},
        {"London", 51.5f, -0.13, 0, 355, 12},     {"Sydney", -33.87f, 151.21, 10, 15, 15.25},
        {"Delhi", 28.61f, 77.21, 5.5, 79, 9},
    };
    for (const auto& s : sites) {
        SCOPED_TRACE(s.name);
        own_row expected = own_computation(s.latitude, s.longitude, s.offset, s.day, s.clock);
        solar::input_set input{tracking::fix, s.latitude, static_cast<float>(s.day), 0, 0, 0};
        solar::day_geometry day = solar::compute_day(input);
        double correction = solar::clock_to_solar(s.longitude, s.offset, day.equation_of_time);
        float solar_time = static_cast<float>(s.clock + correction);
        solar::results r = solar::compute(day, solar_time);
        solar::sun_position sun = solar::find_sun_position(r);
        solar::sun_times times = solar::find_sun_times(r);
        // Single precision, and the stored pi a unit below the true one, to 1e-3 of a
        // degree or an hour.
        EXPECT_NEAR(solar_time, expected.solar_time, 1e-5);
        EXPECT_NEAR(sun.altitude, expected.altitude, 1e-3);
        ASSERT_TRUE(sun.azimuth_known);
        EXPECT_NEAR(sun.azimuth, expected.azimuth, 1e-3);
        ASSERT_TRUE(times.rises);
        EXPECT_NEAR(times.sunrise - correction, expected.sunrise, 1e-4);
        EXPECT_NEAR(times.sunset - correction, expected.sunset, 1e-4);
        EXPECT_NEAR(times.day_hours, expected.day_hours, 1e-4);
        // The day's sines give the same position as the stored angles' own.
        solar::sun_position from_day = solar::find_sun_position(day, r);
        EXPECT_EQ(from_day.altitude, sun.altitude);
        EXPECT_EQ(from_day.azimuth, sun.azimuth);
    }
}

TEST(sun, noon_azimuth_poles_zenith_and_the_polar_day_and_night)
{
    // At solar noon the sun stands due south north of the tropics and due north south of
    // them: the hour angle of 0 counts as positive, so the south side is 0 and the
    // north side 180, not -180. (The arccosine of the stored zenith angle's cosine is
    // steep there: a few hundredths of a degree.)
    auto noon = [](float latitude, float day) {
        return solar::find_sun_position(solar::compute({tracking::fix, latitude, day, 0, 0, 12}));
    };
    EXPECT_NEAR(noon(43, 355).azimuth, 0.0, 0.05);
    EXPECT_NEAR(noon(-34, 172).azimuth, 180.0, 0.05);
    EXPECT_NEAR(noon(10, 172).azimuth, 180.0, 0.05); // the sun north of a tropical site
    EXPECT_NEAR(solar::find_sun_position(solar::compute({tracking::fix, 43, 355, 0, 0, 9})).azimuth,
                -41.5, 0.5); // the morning sun in the south-east

    // At a pole, and with the sun in the zenith, there is no azimuth.
    EXPECT_FALSE(noon(90, 172).azimuth_known);
    EXPECT_TRUE(noon(89, 172).azimuth_known);
    EXPECT_FALSE(noon(-22.9305458f, 2).azimuth_known);

    EXPECT_EQ(solar::bearing_from_south(0), 180.0);
    EXPECT_EQ(solar::bearing_from_south(-90), 90.0);
    EXPECT_EQ(solar::bearing_from_south(180), 0.0);
    EXPECT_EQ(solar::bearing_from_south(-180), 0.0);
    EXPECT_EQ(solar::bearing_from_south(90), 270.0);

    struct polar {
        float latitude, day;
        double day_hours;
    };
    for (const polar& p :
         {polar{70, 172, 24}, polar{-70, 172, 0}, polar{90, 172, 24}, polar{-90, 172, 0}}) {
        solar::sun_times times =
            solar::find_sun_times(solar::compute({tracking::ns, p.latitude, p.day, 0, 0, 12}));
        EXPECT_FALSE(times.rises) << p.latitude;
        EXPECT_EQ(times.day_hours, p.day_hours) << p.latitude;
    }
    // Not truncated, unlike the record's day length.
    solar::results summer = solar::compute({tracking::ns, 40, 172, 0, 0, 12});
    EXPECT_EQ(summer.day_length, 14);
    EXPECT_NEAR(solar::find_sun_times(summer).day_hours, 14.8, 0.1);
}

TEST(sun, a_solar_time_beyond_the_day_puts_the_sun_where_its_hour_angle_does)
{
    // A clock time near midnight may be a solar time below 0 or above 24: its hour angle
    // lies beyond -180 or 180 degrees, and the sun stands where the same angle a turn
    // nearer to noon puts it (the midnight sun at 75 N, just west or just east of north).
    auto azimuth = [](float time) {
        solar::sun_position sun =
            solar::find_sun_position(solar::compute({tracking::fix, 75, 211, 0, 0, time}));
        EXPECT_TRUE(sun.azimuth_known) << time;
        return sun.azimuth;
    };
    struct turn {
        float time;   // outside 0 to 24
        float inside; // the same time of day within them
    };
    for (const turn& t : {turn{-0.0696f, 23.9304f}, turn{-1.5f, 22.5f}, turn{24.25f, 0.25f},
                          turn{25.5f, 1.5f}, turn{-12.5f, 11.5f}}) {
        EXPECT_NEAR(azimuth(t.time), azimuth(t.inside), 0.01) << t.time;
    }
    EXPECT_GT(azimuth(-0.0696f), 178.0); // just west of north, before midnight
    EXPECT_LT(azimuth(24.25f), -176.0);  // just east of north, after it
    // Solar midnight itself keeps the side its hour angle has: -180 at 0 h, 180 at 24 h.
    EXPECT_EQ(azimuth(0.0f), -azimuth(24.0f));
}

TEST(sun, spencer_declination_is_stored_where_coopers_is)
{
    solar::input_set input{tracking::fix, 43, 80, 30, 10, 11};
    solar::results cooper = solar::compute(input);
    input.declination = solar::declination_method::spencer;
    solar::results spencer = solar::compute(input);
    // Spencer's published series on day 80 (Gamma = 2 pi 79 / 365) gives -0.0011506 rad,
    // just before the equinox; Cooper's lags by a day and more.
    EXPECT_NEAR(spencer.declination, -0.0011506, 2e-6);
    EXPECT_LT(cooper.declination, -0.005);
    // Everything after it follows from it as before: a latitude whose tangent meets it.
    EXPECT_NE(spencer.sunset_hour_angle, cooper.sunset_hour_angle);
    EXPECT_NE(spencer.incidence_angle, cooper.incidence_angle);
    EXPECT_EQ(spencer.hour_angle, cooper.hour_angle);
}

TEST(sun, the_days_part_gives_every_field_of_compute_to_the_bit)
{
    // A year of 10-minute rows for each code and each declination: the day's part
    // computed once, the rest for each time, against compute() of the whole set.
    for (auto method : {solar::declination_method::cooper, solar::declination_method::spencer}) {
        for (tracking code : {tracking::ns, tracking::ew, tracking::fix}) {
            for (int n = 1; n <= 365; ++n) {
                solar::input_set input{code, -33.5f, static_cast<float>(n), 30, -15.5f, 0};
                if (code != tracking::fix)
                    input.slope_degrees = input.azimuth_degrees = 0;
                input.declination = method;
                solar::day_geometry day = solar::compute_day(input);
                for (int k = 0; k <= 144; ++k) {
                    input.solar_time = static_cast<float>(k / 6.0);
                    solar::results once = solar::compute(day, input.solar_time);
                    solar::results whole = solar::compute(input);
                    ASSERT_TRUE(same_results(once, whole))
                        << "code " << static_cast<int>(code) << " day " << n << " time "
                        << input.solar_time;
                }
            }
        }
    }
}

} // namespace
