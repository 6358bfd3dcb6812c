// A weather record's interval and where in it the sun's position is taken.
#include "runtime/fp.hpp"
#include "solar/sun.hpp"
#include "solar/sun_events.hpp"
#include "table/output/progress.hpp"
#include "table/rows/sun_of_instant.hpp"
#include "table/rows/weather_rows.hpp"
#include "table/values/dates.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Unix seconds of a UTC date and time.
double utc(int year, int month, int day, double hours)
{
    return static_cast<double>(table::serial_of({year, month, day})) * 86400.0 + hours * 3600.0;
}

TEST(WeatherRows, TheIntervalOfEachLabelConvention)
{
    weather::record r;
    r.year = 2023;
    r.month = 6;
    r.day = 21;
    r.hour = 12;
    r.minute = 0;
    r.interval_minutes = 30;
    struct {
        weather::label_position label;
        double begin_hours, end_hours; // UTC
    } cases[] = {
        {weather::label_position::end, 9.5, 10.0},
        {weather::label_position::start, 10.0, 10.5},
        {weather::label_position::middle, 9.75, 10.25},
    };
    for (const auto& c : cases) {
        table::record_interval got = table::interval_of(r, 2.0, c.label);
        EXPECT_EQ(got.begin, utc(2023, 6, 21, c.begin_hours));
        EXPECT_EQ(got.end, utc(2023, 6, 21, c.end_hours));
    }
    // Hour 24 of a date ends that date; an offset west of Greenwich moves the interval on.
    r.hour = 24;
    r.interval_minutes = 60;
    table::record_interval midnight = table::interval_of(r, -5.5, weather::label_position::end);
    EXPECT_EQ(midnight.begin, utc(2023, 6, 22, 4.5));
    EXPECT_EQ(midnight.end, utc(2023, 6, 22, 5.5));
}

TEST(WeatherRows, ThePositionIsTakenInTheIntervalsPartWithTheSunUp)
{
    const table::record_interval hour{1000.0, 4600.0};
    solar::sun_events day;
    day.has_sunrise = day.has_sunset = true;
    struct {
        const char* what;
        double sunrise, sunset, position;
    } cases[] = {
        {"no event in it", 0.0, 90000.0, 2800.0},
        {"the sunrise", 1600.0, 90000.0, 3100.0},
        {"the sunset", 0.0, 3000.0, 2000.0},
        {"both, the sun up between", 1600.0, 3000.0, 2300.0},
        {"events at its ends", 1000.0, 4600.0, 2800.0},
        {"a sunset before the sunrise", 3000.0, 1600.0, 2800.0},
    };
    for (const auto& c : cases) {
        day.sunrise = c.sunrise;
        day.sunset = c.sunset;
        EXPECT_EQ(table::position_instant(hour, day), c.position) << c.what;
    }
    // A polar day or night has no events to cut the interval.
    solar::sun_events polar;
    polar.sunrise = 1600.0;
    polar.sunset = 3000.0;
    EXPECT_EQ(table::position_instant(hour, polar), 2800.0);
}

TEST(WeatherRows, TheLocalDateAndTimeOfAnInstant)
{
    struct {
        double seconds;
        int offset_minutes;
        table::civil_date date;
        double hours;
    } cases[] = {
        {utc(2023, 1, 1, 3.25), -300, {2022, 12, 31}, 22.25},
        {utc(2023, 12, 31, 23.5), 60, {2024, 1, 1}, 0.5},
        {utc(1969, 12, 31, 12.0), 0, {1969, 12, 31}, 12.0},
        {utc(2024, 2, 29, 0.0), 330, {2024, 2, 29}, 5.5},
    };
    for (const auto& c : cases) {
        table::local_instant got = table::local_of(c.seconds, c.offset_minutes);
        EXPECT_EQ(got.date.year, c.date.year);
        EXPECT_EQ(got.date.month, c.date.month);
        EXPECT_EQ(got.date.day, c.date.day);
        EXPECT_DOUBLE_EQ(got.hours, c.hours);
        EXPECT_EQ(got.offset_minutes, c.offset_minutes);
    }
}

// Through the rows a file gives: the row of the hour that holds sunrise is taken halfway
// between the sunrise and the hour's end, the sun there just up.
// An EPW day at 45 N 8 E, UTC+1: GHI 300, DNI 100, DHI 50 in every hour.
std::string epw_day()
{
    std::string text = "LOCATION,Here,-,-,-,-,45.0,8.0,1.0,100.0\n"
                       "DESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
                       "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,\nCOMMENTS 2,\n"
                       "DATA PERIODS,1,1,Data,Monday,1/1,1/1\n";
    for (int hour = 1; hour <= 24; ++hour)
        text += "2018,1,1," + std::to_string(hour) +
                ",60,?,1,1,90,100000,0,0,300,100,50,80,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                "0\n";
    return text;
}

TEST(WeatherRows, TheSunriseHoursRowIsTakenAfterSunrise)
{
    std::string text = epw_day();
    weather::text_source bytes(text);
    weather::reader records = weather::open(bytes, "day.epw");
    table::weather_table site;
    site.latitude = 45.0f;
    site.longitude = 8.0;
    site.header_offset = 1.0;
    site.surfaces = {{solar::tracking::fix, 30.0f, 0.0f}};
    table::weather_record_rows rows(site);
    solar::sun_events day =
        solar::sun_events_between(utc(2018, 1, 1, -1.0), utc(2018, 1, 2, -1.0), 45.0, 8.0, 69.0);
    ASSERT_TRUE(day.has_sunrise);
    weather::record record;
    int checked = 0;
    while (records.next(record)) {
        rows.take(record);
        const table::weather_values& values = rows.values();
        double end = utc(2018, 1, 1, record.hour - 1.0);
        double position = (values.position.hours - 1.0) * 3600.0 + utc(2018, 1, 1, 0.0);
        if (day.sunrise > end - 3600.0 && day.sunrise < end) {
            EXPECT_NEAR(position, (day.sunrise + end) / 2.0, 1.0);
            EXPECT_LT(values.zenith, 90.0);
            ++checked;
        } else if (!(day.sunset > end - 3600.0 && day.sunset < end)) {
            EXPECT_NEAR(position, end - 1800.0, 1e-3);
        }
    }
    EXPECT_EQ(checked, 1);
}

} // namespace

namespace {

// The sun over a file's grid of interval middles, with gaps, sunrise instants off the
// grid and a month's change, against the sun of each instant alone.
TEST(WeatherRows, TheSunOverAGridIsTheSunOfEachInstant)
{
    solar::spa_site site;
    site.latitude = 52.37;
    site.longitude = 4.89;
    site.elevation = 10;
    solar::spa_site_terms terms = solar::prepare_site(site);
    for (double step : {3600.0, 1800.0, 900.0, 60.0}) {
        SCOPED_TRACE(step);
        table::site_sun walked(terms);
        double t = utc(2023, 1, 30, 0.0) + step / 2.0;
        double worst = 0.0;
        for (int i = 0; i < 400; ++i, t += step) {
            if (i % 97 == 13)
                t += 5 * step; // a gap in the file
            bool off_grid = i % 53 == 7;
            double at = off_grid ? t - step / 3.0 : t;
            solar::spa_sun got = walked.at(at);
            solar::spa_sun alone = table::sun_of_instant(at, terms);
            worst = std::max({worst, std::abs(got.zenith - alone.zenith),
                              std::abs(got.azimuth - alone.azimuth)});
        }
        EXPECT_LT(worst, 1e-7);
    }
}

} // namespace

namespace {

class kept_rows final : public table::row_writer {
public:
    std::vector<table::table_row> rows;
    void begin() override {}
    void row(const table::table_row& row) override { rows.push_back(row); }
    void end() override {}
};

// A tracker's row turns to the record's SPA sun, the one its irradiance is worked out
// with: its rotation is the tracker library's at that sun, and the beam falls on the
// surface the columns show (with a zenith and a declination that are the sun's).
TEST(WeatherRows, ATrackersRowFollowsTheRecordsSun)
{
    std::string text = epw_day();
    weather::text_source bytes(text);
    weather::reader records = weather::open(bytes, "day.epw");
    table::weather_table site;
    site.latitude = 45.0f;
    site.longitude = 8.0;
    site.header_offset = 1.0;
    site.surfaces = {{solar::tracking::track, 0.0f, 0.0f}};
    site.axis.axis_tilt = 10.0;
    site.axis.axis_azimuth = 190.0;
    kept_rows kept;
    table::progress none(0, false, table::progress::clock::now());
    table::write_rows(records, site, kept, none);
    ASSERT_EQ(kept.rows.size(), 24u);
    solar::single_axis_tracker tracker = solar::make_tracker(site.axis);
    int turned = 0;
    for (const table::table_row& row : kept.rows) {
        const table::weather_values& w = row.weather;
        SCOPED_TRACE(w.position.hours);
        double k = row.results.deg_to_rad; // as the rows keep their angles
        double bearing = solar::bearing_from_south(w.sun_azimuth);
        solar::tracked_surface at_sun = solar::track(tracker, w.zenith, bearing);
        EXPECT_NEAR(row.surface.tracker_theta, at_sun.tracker_theta, 1e-9);
        EXPECT_NEAR(row.surface.cos_incidence, at_sun.cos_incidence, 1e-12);
        EXPECT_EQ(row.results.zenith_angle, runtime::store_real4(w.zenith * k));
        EXPECT_EQ(row.results.declination, runtime::store_real4(row.spa_sun.declination * k));
        EXPECT_EQ(row.results.incidence_angle, runtime::store_real4(row.surface.incidence * k));
        ASSERT_TRUE(w.poa);
        double beam = w.zenith < 90.0 ? *w.dni * std::max(0.0, row.surface.cos_incidence) : 0.0;
        EXPECT_NEAR(w.poa->poa_direct, beam, 1e-9);
        turned += row.surface.tracker_theta != 0.0;
    }
    EXPECT_GT(turned, 5);
}

} // namespace
