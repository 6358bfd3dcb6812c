// The rows of a table against the computation of each row by itself: the day's part
// computed once per day changes no bit of any field, for the ranges, for CSV sets and for
// timestamps in clock time.
#include "table/rows/rows.hpp"

#include "runtime/fp.hpp"
#include "table/cli/options.hpp"
#include "table/output/progress.hpp"
#include "table/values/dates.hpp"

#include "command_line.hpp"
#include "support/same_results.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Runs table::write_rows into a writer that keeps the rows in memory, then recomputes each one
// from its own input through the solar functions. The first test builds a source_table by hand,
// the second parses command lines into ranges, and both hand their rows to expect_row_alone with
// the longitude and UTC offset they were made for. Comparisons are exact, so write_rows may
// reorder or share work only where the floating-point results stay identical.
class kept_rows final : public table::row_writer {
public:
    std::vector<table::table_row> rows;
    void begin() override {}
    void row(const table::table_row& row) override { rows.push_back(row); }
    void end() override {}
};

// Every field of `row` as the row computed by itself gives it.
void expect_row_alone(const table::table_row& row, double longitude, double utc_offset)
{
    solar::input_set input = row.input;
    double e = solar::equation_of_time(input.day_number);
    double correction = solar::clock_to_solar(longitude, utc_offset, e);
    if (row.clock) {
        // The sum is formed in double and rounded once to single precision; rounding the
        // correction first could change the last bit.
        ASSERT_EQ(input.solar_time, runtime::store_real4(row.clock_time + correction));
    }
    solar::results alone = solar::compute(input);
    ASSERT_TRUE(same_results(alone, row.results))
        << "day " << input.day_number << " time " << input.solar_time;
    ASSERT_EQ(row.equation_of_time, e);
    solar::sun_position sun = solar::find_sun_position(alone);
    ASSERT_EQ(row.sun.altitude, sun.altitude);
    ASSERT_EQ(row.sun.azimuth, sun.azimuth);
    ASSERT_EQ(row.sun.azimuth_known, sun.azimuth_known);
    solar::sun_times times = solar::find_sun_times(alone);
    ASSERT_EQ(row.sun_times.rises, times.rises);
    ASSERT_EQ(row.sun_times.day_hours, times.day_hours);
    // The sun times of a lone computation are in solar time. A clock row has the correction added
    // to its time on the way in, so it is subtracted here on the way out; other rows stay
    // unshifted.
    double shift = row.clock ? correction : 0.0;
    // Without a sunrise both times must be exactly 0, with no shift applied.
    ASSERT_EQ(row.sun_times.sunrise, times.rises ? times.sunrise - shift : 0.0);
    ASSERT_EQ(row.sun_times.sunset, times.rises ? times.sunset - shift : 0.0);
}

TEST(Rows, AYearOfTenMinuteRowsInClockTimeForEachCodeAndDeclination)
{
    // As --at gives them: dated clock times, every ten minutes of 2024 (a leap year).
    for (const char* method : {"cooper", "spencer"}) {
        SCOPED_TRACE(method);
        table::source_table source;
        source.codes = {solar::tracking::ns, solar::tracking::ew, solar::tracking::fix};
        source.declination = std::string(method) == "spencer" ? solar::declination_method::spencer
                                                              : solar::declination_method::cooper;
        std::int64_t first = table::serial_of({2024, 1, 1});
        for (std::int64_t serial = first; serial < first + 366; ++serial) {
            for (int minutes = 0; minutes < 24 * 60; minutes += 10) {
                table::row_source row;
                row.time = minutes / 60.0;
                row.longitude = 151.21;
                row.utc_offset = 10;
                row.latitude = -33.87f;
                row.tilt = 30;
                row.azimuth = 165; // facing north-west
                row.date_serial = static_cast<std::int32_t>(serial);
                row.day = static_cast<float>(table::day_of_year(table::date_of(serial)));
                row.dated = row.clock = true;
                source.rows.push_back(row);
            }
        }
        kept_rows kept;
        table::progress none(0, false, table::progress::clock::now());
        table::write_rows(source, kept, none);
        ASSERT_EQ(kept.rows.size(), 3u * 366 * 144);
        for (std::size_t i = 0; i < kept.rows.size(); ++i) {
            const table::table_row& row = kept.rows[i];
            ASSERT_EQ(row.input.code, source.codes[i / source.rows.size()]);
            ASSERT_EQ(row.input.declination, source.declination);
            ASSERT_TRUE(row.dated);
            ASSERT_EQ(table::serial_of(row.date), source.rows[i % source.rows.size()].date_serial);
            ASSERT_NO_FATAL_FAILURE(expect_row_alone(row, 151.21, 10));
        }
        EXPECT_EQ(kept.rows[365 * 144].input.day_number, 366.0f); // 2024-12-31
    }
}

TEST(Rows, RangesOfDaysDatesAndClockTimes)
{
    struct ranged {
        const char* line;
        std::size_t count;
        float first_day;
        float last_day;
    };
    const ranged cases[] = {
        {"-l 43 --days 1:365:7 --times 0:24:0.5 -c all --tilt 30 --azimuth 15", 3 * 53 * 49, 1,
         365},
        {"-l 60 --dates 2024-12-30:2025-01-02 --times 0:24:1", 4 * 25, 365, 2},
        {"-l -34 --date 2024-12-31 --clock --longitude 151.2 --utc-offset 10 --times 0:24:0.25 "
         "-c ns --declination spencer --position textbook",
         97, 366, 366},
        {"-l 43 --days 172:173 --clock --longitude -89.4 --utc-offset -5.75 --times 0:24:0.1",
         2 * 241, 172, 173},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        table::request wanted = table_test::request_of(c.line);
        kept_rows kept;
        table::progress none(0, false, table::progress::clock::now());
        table::write_rows(wanted.ranges, kept, none);
        ASSERT_EQ(kept.rows.size(), c.count);
        EXPECT_EQ(kept.rows.front().input.day_number, c.first_day);
        EXPECT_EQ(kept.rows.back().input.day_number, c.last_day);
        const table::time_frame& frame = wanted.ranges.frame;
        for (const table::table_row& row : kept.rows) {
            ASSERT_EQ(row.clock, frame.clock);
            ASSERT_EQ(row.dated, wanted.ranges.days.dated);
            ASSERT_NO_FATAL_FAILURE(expect_row_alone(row, frame.longitude, frame.utc_offset));
        }
    }
}

} // namespace

namespace {

// A day of clock minutes follows the instant's slow terms along the grid, and rows of
// single instants (a source table, as timestamps give them) take them from the knots
// around each: either row's sun stays within 1e-6 degree of the full algorithm at that
// instant, across a year's changes of season and a change of ΔT at a UT month's end.
TEST(Rows, TheSunOfAGridOfMinutesIsTheFullAlgorithmsAtEachInstant)
{
    const solar::spa_site_terms site = solar::prepare_site({52, 5, 100, 1013.25, 12, true});
    // 2026-01-01 at UTC+1 begins in December's UT: a ΔT for each month.
    for (const char* date : {"2026-01-01", "2026-03-20", "2026-06-21", "2026-12-31"}) {
        SCOPED_TRACE(date);
        table::request wanted = table_test::request_of(
            std::string("-l 52 --longitude 5 --utc-offset 1 --clock --date ") + date +
            " --times 00:00..23:59/1m --elevation 100 --tilt 30");
        kept_rows grid;
        table::progress none(0, false, table::progress::clock::now());
        table::write_rows(wanted.ranges, grid, none);
        ASSERT_EQ(grid.rows.size(), 1440u);

        table::source_table alone;
        alone.spa = wanted.ranges.frame.spa;
        for (std::size_t i = 0; i < grid.rows.size(); ++i) {
            table::row_source row = table::site_row(wanted.ranges);
            table::set_row_date(row, *table::parse_date(date));
            row.clock = true;
            row.longitude = 5;
            row.utc_offset = 1;
            // Every other minute, backwards: instants in no order.
            row.time = static_cast<double>(grid.rows.size() - 1 - 2 * i % grid.rows.size()) / 60.0;
            alone.rows.push_back(row);
        }
        kept_rows each;
        table::write_rows(alone, each, none);
        ASSERT_EQ(each.rows.size(), grid.rows.size());
        double midnight =
            static_cast<double>(table::serial_of(*table::parse_date(date))) * 86400.0 - 3600.0;
        auto full_sun = [&](const table::table_row& row) {
            double t = midnight + std::round(row.clock_time * 60.0) * 60.0;
            return solar::spa_sun_at(solar::spa_instant_at(t, table::delta_t_at(alone.spa, t)),
                                     site);
        };
        double worst = 0;
        for (const kept_rows* rows : {&grid, &each}) {
            for (const table::table_row& row : rows->rows) {
                ASSERT_TRUE(row.spa);
                const solar::spa_sun& a = row.spa_sun;
                solar::spa_sun b = full_sun(row);
                for (double d :
                     {a.zenith - b.zenith, a.azimuth - b.azimuth, a.delta_prime - b.delta_prime,
                      a.h_prime - b.h_prime, a.equation_of_time - b.equation_of_time})
                    worst = std::max(worst, std::fabs(d));
            }
        }
        EXPECT_LT(worst, 1e-6);
        // Not the same computation: the rows' slow terms are interpolated.
        EXPECT_GT(worst, 0.0);
    }
}

} // namespace
