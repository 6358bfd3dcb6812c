// Input sets from CSV: what is accepted, each refusal as NAME:LINE: column: why,
// and what a chart asks of its rows.
#include "table/inputs/csv_input.hpp"

#include "table/values/dates.hpp"
#include "table/values/errors.hpp"

#include "support/terminal.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace {

const std::string header = "code,latitude,day,time,tilt,azimuth\n";

// The name is fixed because each refusal starts with it. Clock times, site values, bearings and
// the zone keep their defaults until a test sets them on the returned copy.
table::csv_options options_of(bool chart)
{
    table::csv_options options;
    options.name = "sets.csv";
    options.chart = chart;
    return options;
}

// Passes the bytes through a real descriptor, as read_csv_sets takes one. The check is EXPECT and
// not ASSERT, since a fatal assertion can only be used in a function returning void.
table::csv_sets read(const std::string& bytes, const table::csv_options& options)
{
    int fd = support::file_holding(bytes);
    EXPECT_GE(fd, 0);
    // Closes the descriptor also when read_csv_sets throws, which it does in each test of a
    // refusal.
    struct closer {
        int fd;
        ~closer() { close(fd); }
    } closing{fd};
    return table::read_csv_sets(fd, options);
}

table::csv_sets read(const std::string& bytes, bool chart = false)
{
    return read(bytes, options_of(chart));
}

// Turns the exception into its message, so that a table of cases can compare plain strings. Only
// usage_error is caught; another exception goes on to the test framework and fails the test.
std::string refusal(const std::string& bytes, const table::csv_options& options)
{
    try {
        read(bytes, options);
    } catch (const table::usage_error& error) {
        return error.message;
    }
    // No refusal has this text, so an input taken by mistake fails the comparison and shows why.
    return "(accepted)";
}

std::string refusal(const std::string& bytes, bool chart = false)
{
    return refusal(bytes, options_of(chart));
}

TEST(CsvInput, SetsInOrderWithTiltAndAzimuthForFixOnly)
{
    // The rows after the first are tracking surfaces, one with empty tilt and azimuth and one with
    // 30 and -20, to show that both forms end as 0.
    auto sets = read(header + "fix,43,44,10.5,45,15\n"
                              "ns,40,172,9,,\n"
                              "ew,-34,355,15,30,-20\n");
    // Fatal, because the lines below index the rows.
    ASSERT_EQ(sets.rows.size(), 3u);
    const table::row_source& fixed = sets.rows[0];
    EXPECT_EQ(fixed.code, solar::tracking::fix);
    EXPECT_EQ(fixed.latitude, 43.0f);
    EXPECT_EQ(fixed.day, 44.0f);
    EXPECT_EQ(fixed.time, 10.5f);
    EXPECT_EQ(fixed.tilt, 45.0f);
    EXPECT_EQ(fixed.azimuth, 15.0f);
    // Neither flag is set: the column is day and not date, and the options do not ask for clock
    // times.
    EXPECT_FALSE(fixed.dated);
    EXPECT_FALSE(fixed.clock);
    EXPECT_EQ(sets.rows[1].code, solar::tracking::ns);
    EXPECT_EQ(sets.rows[1].tilt, 0.0f);
    // As in the dialogue, a tracking surface's tilt and azimuth are 0 whatever is given.
    EXPECT_EQ(sets.rows[2].latitude, -34.0f);
    EXPECT_EQ(sets.rows[2].tilt, 0.0f);
    EXPECT_EQ(sets.rows[2].azimuth, 0.0f);
}

TEST(CsvInput, LineEndsQuotesAndTheEndOfTheFile)
{
    // The same two rows written six ways: LF ends, CRLF ends, no end on the last line, empty lines
    // after the last row, quoted fields with mixed line ends, and a byte-order mark with blanks or
    // a tab around numbers.
    const std::string same[] = {
        header + "fix,43,44,10.5,45,15\nns,40,172,9,,\n",
        "code,latitude,day,time,tilt,azimuth\r\nfix,43,44,10.5,45,15\r\nns,40,172,9,,\r\n",
        header + "fix,43,44,10.5,45,15\nns,40,172,9,,",
        header + "fix,43,44,10.5,45,15\nns,40,172,9,,\n\n\r\n\n",
        "\"code\",latitude,day,time,tilt,\"azimuth\"\n\"fix\",\"43\",44,\"10.5\",45,15\n"
        "ns,40,172,9,\"\",\"\"\r\n",
        // A spreadsheet's byte-order mark, and blanks around the numbers.
        "\xEF\xBB\xBF" + header + "fix, 43 ,44,\t10.5,45,15 \nns,40,\" 172\",9,,\n",
    };
    for (const auto& bytes : same) {
        auto sets = read(bytes);
        ASSERT_EQ(sets.rows.size(), 2u) << bytes;
        EXPECT_EQ(sets.rows[0].time, 10.5f);
        EXPECT_EQ(sets.rows[0].latitude, 43.0f);
        EXPECT_EQ(sets.rows[1].day, 172.0f);
    }
    // A header with no rows is an empty result, not a refusal; only a missing header is refused.
    EXPECT_TRUE(read(header).rows.empty());
}

TEST(CsvInput, RefusalsNameTheLineAndTheColumn)
{
    struct refused {
        std::string bytes;
        const char* message;
    };
    // Lines count from 1 with the header. Empty lines are passed over only when nothing follows
    // them: two alone mean no header, but one before the header or between rows is refused by its
    // number. A tracking row's tilt is still read, so 'x' is refused although the value would
    // become 0. Of two carriage returns, one belongs to the line end and the other stays in the
    // field, shown as \r. Blanks are dropped around numbers but not around a code.
    const refused cases[] = {
        {"", "sets.csv: no header line (code,latitude,day,time,tilt,azimuth)"},
        {"\n\n", "sets.csv: no header line (code,latitude,day,time,tilt,azimuth)"},
        {"code,latitude,day,time,tilt\n",
         "sets.csv:1: the header line is not code,latitude,day,time,tilt,azimuth (with "
         "longitude, utc_offset)"},
        {"Code,latitude,day,time,tilt,azimuth\n",
         "sets.csv:1: the header line is not code,latitude,day,time,tilt,azimuth (with "
         "longitude, utc_offset)"},
        {"code,latitude,day,time,tilt,azimuth,longitude,longitude\n",
         "sets.csv:1: the header line is not code,latitude,day,time,tilt,azimuth (with "
         "longitude, utc_offset)"},
        {"code,latitude,day,time,tilt,azimuth,longitude,utc_offset,x\n",
         "sets.csv:1: the header line is not code,latitude,day,time,tilt,azimuth (with "
         "longitude, utc_offset)"},
        {"\xEF\xBB" + header, "sets.csv:1: the header line is not "
                              "code,latitude,day,time,tilt,azimuth (with longitude, utc_offset)"},
        {"\n" + header, "sets.csv:1: an empty line"},
        {header + "fix,43,44,10.5,45\n",
         "sets.csv:2: 5 fields, not 6 (code,latitude,day,time,tilt,azimuth)"},
        {header + "fix,43,44,10.5,45,15,\n",
         "sets.csv:2: more than 6 fields (code,latitude,day,time,tilt,azimuth)"},
        {"code,latitude,date,time,tilt,azimuth,utc_offset\nns,1,2026-01-01,1,,,1,\n",
         "sets.csv:2: more than 7 fields (code,latitude,date,time,tilt,azimuth,utc_offset)"},
        {header + "ns,1,1,1,,\n\nns,1,1,1,,\n", "sets.csv:3: an empty line"},
        {header + "NS,1,1,1,,\n", "sets.csv:2: code: 'NS' is not ns, ew or fix"},
        {header + " ns,1,1,1,,\n", "sets.csv:2: code: ' ns' is not ns, ew or fix"},
        {header + "ns,1,1,1,,\nns,95,1,1,,\n",
         "sets.csv:3: latitude: '95' is out of range (-90 to 90)"},
        {header + "ns,1,1d2,1,,\n", "sets.csv:2: day: '1d2' is not a number"},
        {header + "ns,1,1,1 2,,\n", "sets.csv:2: time: '1 2' is not a number"},
        {header + "ns,1,80.5,1,,\n", "sets.csv:2: day: '80.5' is not a whole number of days"},
        {header + "ns,1, ,1,,\n", "sets.csv:2: day: the field is empty"},
        {"code,latitude,date,time,tilt,azimuth\nns,1,2026-02-29,1,,\n",
         "sets.csv:2: date: '2026-02-29' is not a date: February 2026 has 28 days"},
        {"code,latitude,date,time,tilt,azimuth\nns,1,172,1,,\n",
         "sets.csv:2: date: '172' is not a date (YYYY-MM-DD)"},
        {"code,latitude,day,time,tilt,azimuth,longitude\nns,1,1,1,,,181\n",
         "sets.csv:2: longitude: '181' is out of range (-180 to 180)"},
        {"code,latitude,day,time,tilt,azimuth,utc_offset\nns,1,1,1,,,14.5\n",
         "sets.csv:2: utc_offset: '14.5' is out of range (-12 to 14)"},
        {header + "ns,1,1,,,\n", "sets.csv:2: time: the field is empty"},
        {header + "fix,1,1,1,,0\n", "sets.csv:2: tilt: the field is empty"},
        {header + "fix,1,1,1,0,200\n", "sets.csv:2: azimuth: '200' is out of range (-180 to 180)"},
        {header + "ns,1,1,1,x,\n", "sets.csv:2: tilt: 'x' is not a number"},
        {header + "ns,1,1,1,0,0\r\r\n", "sets.csv:2: azimuth: '0\\r' is not a number"},
        {header + "ns,\"1\"x,1,1,,\n", "sets.csv:2: a character after a closing quote"},
        {header + "ns,\"1,1,1,,\n", "sets.csv:2: a quoted field is not closed"},
        {header + "ns,\"1\n2\",1,1,,\n", "sets.csv:2: latitude: '1\\n2' is not a number"},
        {header + "ns," + std::string(300, '1') + ",1,1,,\n",
         "sets.csv:2: a field of more than 256 characters"},
    };
    // The whole message is compared, so a change of wording, of line number or of the order in
    // which faults are looked for shows here.
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.bytes), c.message) << c.bytes;
}

// Covers the optional columns and the options that change how a row is read. The same options
// object is altered between the steps, so their order matters.
TEST(CsvInput, DatesSiteColumnsClockTimesAndBearings)
{
    table::csv_options clock = options_of(false);
    clock.clock = true;
    // Stands for --longitude. The first row leaves its longitude empty and takes this; the second
    // gives 151.21, which wins over it.
    clock.longitude = -89.4;
    // The two optional columns come here with utc_offset first, so their order is free.
    auto sets = read("code,latitude,date,time,tilt,azimuth,utc_offset,longitude\n"
                     "fix,43.07,2024-12-31,10.3,30,0,-6,\n"
                     "ns,43.07,2026-02-03,0.1,,,5.75,151.21\n",
                     clock);
    ASSERT_EQ(sets.rows.size(), 2u);
    const table::row_source& first = sets.rows[0];
    EXPECT_TRUE(first.dated && first.clock);
    EXPECT_EQ(first.day, 366.0f); // a leap year's last day
    EXPECT_EQ(table::date_of(first.date_serial).year, 2024);
    // Compared with the double 10.3 and not 10.3f, which is another value: a clock time rounded to
    // single precision on the way would fail.
    EXPECT_EQ(first.time, 10.3); // a clock time is the double nearest the text
    EXPECT_EQ(first.utc_offset, -6.0);
    EXPECT_EQ(first.longitude, -89.4); // the command line's, for an empty field
    // 3 February is day 31 + 3 = 34.
    EXPECT_EQ(sets.rows[1].day, 34.0f);
    EXPECT_EQ(sets.rows[1].utc_offset, 5.75);
    EXPECT_EQ(sets.rows[1].longitude, 151.21);

    // Clock times need a longitude and an offset, from the file or the command line.
    EXPECT_EQ(refusal(header + "ns,1,1,1,,\n", clock),
              "sets.csv:2: utc_offset: the clock time needs one (a value here, or --utc-offset)");
    // Now the offset is given and the longitude taken away, so the other of the two needed values
    // is the missing one. The column is present but its field is empty, which counts as not given.
    clock.utc_offset = 1.0;
    clock.longitude.reset();
    EXPECT_EQ(refusal("code,latitude,day,time,tilt,azimuth,longitude\nns,1,1,1,,,\n", clock),
              "sets.csv:2: longitude: the clock time needs one (a value here, or --longitude)");

    // A compass bearing is turned into the azimuth from due south in decimal.
    table::csv_options north = options_of(false);
    north.north = true;
    sets = read(header + "fix,1,1,1,0,195.1\nfix,1,1,1,0,0\nfix,1,1,1,0,90\n", north);
    // 195.1 - 180 is 15.1. Subtracting in single precision would keep the rounding of 195.1 and
    // give about 15.100006, which is not 15.1f.
    EXPECT_EQ(sets.rows[0].azimuth, 15.1f);
    // North, 0, becomes 0 - 180 = -180, and east, 90, becomes -90.
    EXPECT_EQ(sets.rows[1].azimuth, -180.0f);
    EXPECT_EQ(sets.rows[2].azimuth, -90.0f);
    // The range and the value in the message are those of the bearing as typed, not of the azimuth
    // it would become.
    EXPECT_EQ(refusal(header + "fix,1,1,1,0,-10\n", north),
              "sets.csv:2: azimuth: '-10' is out of range (0 to 360)");
}

// The time column takes hours or HH:MM[:SS], as -t does; a clock text -t refuses is
// refused with the line.
TEST(CsvInput, TheTimeColumnTakesClockTimes)
{
    struct timed {
        const char* text;
        double hours;
    };
    // Clock texts and decimal hours side by side, one with blanks around it. 7:45:30 is 27930
    // seconds, so 27930 / 3600 hours.
    const timed cases[] = {
        {"12:30", 12.5},   {"7:45:30", (7 * 3600 + 45 * 60 + 30) / 3600.0},
        {"00:00", 0.0},    {"24:00", 24.0},
        {" 06:15 ", 6.25}, {"10.3", 10.3},
    };
    table::csv_options clock = options_of(false);
    // Clock times need both a longitude and an offset, and the header used here has no column for
    // either, so the options supply them.
    clock.clock = true;
    clock.longitude = 5;
    clock.utc_offset = 1;
    // With clock times the hours must match exactly. The second reading, in solar time, is allowed
    // 1e-6 for rounding to single precision: 10.3f is off by about 2e-7.
    for (const timed& c : cases) {
        auto sets = read(header + "fix,52,80," + c.text + ",0,0\n", clock);
        ASSERT_EQ(sets.rows.size(), 1u) << c.text;
        EXPECT_EQ(sets.rows[0].time, c.hours) << c.text;
        // Solar time too: the same hours.
        EXPECT_NEAR(read(header + "fix,52,80," + c.text + ",0,0\n").rows.at(0).time, c.hours, 1e-6)
            << c.text;
    }
    // A text with a colon is judged as a clock time, so the refusal speaks of HH:MM[:SS] and not
    // of a number. 24:00:01 is past the end of the day, and 12:30x has a character too many.
    for (const char* bad : {"12:5", "25:00", "12:60", "24:00:01", "1:2:3", "12:30x"})
        EXPECT_EQ(refusal(header + "fix,52,80," + bad + ",0,0\n"),
                  std::string("sets.csv:2: time: '") + bad +
                      "' is not a clock time HH:MM[:SS] from 00:00 to 24:00")
            << bad;
}

// Under --tz each row takes the offset in force, however many years the rows span: the
// zone is read again for years it did not hold.
TEST(CsvInput, TheZonesOffsetsOverTheRowsYears)
{
    table::csv_options zoned = options_of(false);
    zoned.clock = true;
    zoned.longitude = 4.9;
    // Opened for 1970 alone, so each row below falls in a year that this zone was not opened for.
    zones::opened_zone amsterdam = zones::open_zone("Europe/Amsterdam", 1970, 1970);
    ASSERT_TRUE(amsterdam.value) << amsterdam.error;
    // The options share a read-only copy; the zone extended to the rows' years comes back in
    // sets.zone instead.
    zoned.spa.zone = std::make_shared<const zones::zone>(*amsterdam.value);
    const std::string dated = "code,latitude,date,time,tilt,azimuth\n";
    // The years are out of order, one before and one after the others, so the years read must
    // cover the earliest and the latest row and not just the first and the last.
    auto sets = read(dated + "fix,52,2026-01-15,12:00,0,0\nfix,52,2040-07-01,12:00,0,0\n"
                             "fix,52,1990-07-01,12:00,0,0\nfix,52,2026-07-01,12:00,0,0\n",
                     zoned);
    ASSERT_EQ(sets.rows.size(), 4u);
    // One hour in January and two in the Julys, under daylight saving.
    const double offsets[] = {1, 2, 2, 2};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sets.rows[i].utc_offset, offsets[i]) << i;
        // The zone gives only the offset; the clock time itself is not shifted.
        EXPECT_EQ(sets.rows[i].time, 12.0) << i;
    }
    // The zone handed on holds every row's year.
    ASSERT_TRUE(sets.zone);
    // Days since 1970-01-01 times 86400 are the seconds at which offset_at is asked. Midnight UTC
    // on 1 July is well inside summer time, so 7200 seconds, two hours, is expected.
    for (int year : {1990, 2026, 2040}) {
        std::int64_t july = table::serial_of({year, 7, 1}) * 86400;
        EXPECT_EQ(zones::offset_at(*sets.zone, july).seconds, 7200) << year;
    }
    EXPECT_EQ(refusal(header + "fix,52,80,12:00,0,0\n", zoned),
              "sets.csv:1: day: --tz needs dates (a date column): daylight saving depends on "
              "the day");
}

TEST(CsvInput, ALineOfTooManyFieldsIsRefusedBeforeItIsReadWhole)
{
    // Ten megabytes of commas on one line: refused at the seventh field, with no more of
    // the file read than the first piece.
    std::string bytes = header + "ns,1,1,1,,," + std::string(10 << 20, ',') + "\n";
    // The descriptor is opened here and not through read(), which would close it before its
    // position could be asked for.
    int fd = support::file_holding(bytes);
    ASSERT_GE(fd, 0);
    try {
        table::read_csv_sets(fd, options_of(false));
        // Reached only when nothing was thrown; without it an accepted line would pass this part
        // of the test.
        ADD_FAILURE() << "accepted";
    } catch (const table::usage_error& error) {
        EXPECT_EQ(error.message,
                  "sets.csv:2: more than 6 fields (code,latitude,day,time,tilt,azimuth)");
    }
    // Moving by 0 from the current place returns the position unchanged, which is the number of
    // bytes read so far. 64 KiB out of more than ten megabytes shows that reading stopped early.
    EXPECT_LE(lseek(fd, 0, SEEK_CUR), 64 * 1024);
    close(fd);
}

TEST(CsvInput, AChartHasOneSiteOneSurfaceAndOneVaryingInput)
{
    // The tracking row shares the chart with the fixed ones: the codes may differ as long as the
    // site is one and the fixed rows have one surface. The time runs from 6 to 18 while the day
    // stays 44.
    auto over_time = read(header + "fix,43,44,6,45,15\nfix,43,44,18,45,15\nns,43,44,12,,\n", true);
    EXPECT_TRUE(over_time.course.over_time);
    EXPECT_EQ(over_time.course.x_low, 6.0f);
    EXPECT_EQ(over_time.course.x_high, 18.0f);
    // The rows come with the later day first, so the limits are the smallest and largest values
    // and not the first and last row's.
    auto over_day = read(header + "ew,43,200,12,,\new,43,10,12,,\n", true);
    EXPECT_FALSE(over_day.course.over_time);
    EXPECT_EQ(over_day.course.x_low, 10.0f);
    EXPECT_EQ(over_day.course.x_high, 200.0f);

    EXPECT_EQ(refusal(header + "ns,43,1,1,,\nns,40,1,2,,\n", true),
              "sets.csv:3: latitude: differs from line 2: a chart has one site");
    EXPECT_EQ(refusal(header + "ns,43,1,1,,\nfix,43,1,2,10,0\nfix,43,1,3,20,0\n", true),
              "sets.csv:4: tilt: differs from line 3: a chart has one fixed surface");
    EXPECT_EQ(refusal(header + "fix,43,1,1,10,0\nfix,43,1,3,10,5\n", true),
              "sets.csv:3: azimuth: differs from line 2: a chart has one fixed surface");
    EXPECT_EQ(refusal(header + "ns,43,1,1,,\nns,43,1,2,,\nns,43,2,2,,\n", true),
              "sets.csv:4: the day and the time both vary from line 2: a chart follows one of "
              "them");
    // Here neither varies. That is known only after the last row, so the message names no line.
    EXPECT_EQ(refusal(header + "ns,43,1,1,,\new,43,1,1,,\n", true),
              "sets.csv: the chart needs exactly one of the day and the time to vary");
    // The same rows are fine as a table.
    EXPECT_EQ(read(header + "ns,43,1,1,,\nns,40,2,2,,\n").rows.size(), 2u);
}

} // namespace
