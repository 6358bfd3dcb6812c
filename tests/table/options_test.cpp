// The command line: what it asks for, and every refusal with its one-line message.
#include "table/cli/options.hpp"

#include "command_line.hpp"
#include "table/values/errors.hpp"
#include "typed.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns command lines into requests and holds the fields of an accepted request, or the exact text
// of a refusal, against what is expected. read hands a line to table_test::request_of, and a
// refused line surfaces as table::usage_error. refusal wraps read and turns that exception into
// its message, so that a table of lines and messages can be checked in one loop, while codes
// flattens the chosen codes into one string. The last test takes its options from the program's
// own help text instead of a list, which holds help and parser to each other.
table::request read(const std::string& line) { return table_test::request_of(line); }

// Reads the line for its failure alone: the request is thrown away and the message of the
// usage_error comes back. An exception of another type is not caught here and fails the calling
// test.
std::string refusal(const std::string& line)
{
    try {
        read(line);
    } catch (const table::usage_error& error) {
        return error.message;
    }
    // Stands where a message would be, so a line that should be refused but is not shows up as a
    // mismatch. The refusal table also expects it once, for a sun path over --days 1:366, which is
    // exactly the 366 days allowed.
    return "(accepted)";
}

// Puts a space after each name, the last one too, so the expected strings end in a space: ns and
// ew give "ns ew ". The order is that of the request, which lets a test check it along with the
// choice.
std::string codes(const table::request& r)
{
    std::string names;
    for (auto code : r.ranges.codes)
        names += std::string(table::code_name(code)) + " ";
    return names;
}

// The same request in four spellings: a letter with its value attached or in the next argument,
// and a long name with = or with a space.
TEST(Options, LongAndShortFormsWithAndWithoutEquals)
{
    // In the second and fourth lines -15 is an argument of its own after --azimuth, so a value
    // that begins with a dash must be taken as the value and not as an option.
    for (const char* line :
         {"-l43 -d172 -t9.5 -cns --tilt=30 --azimuth=-15",
          "-l 43 -d 172 -t 9.5 -c ns --tilt 30 --azimuth -15",
          "--latitude=43 --day=172 --time=9.5 --code=ns --tilt=30 --azimuth=-15",
          "--latitude 43 --day 172 --time 9.5 --code ns --tilt 30 --azimuth -15"}) {
        SCOPED_TRACE(line);
        table::request r = read(line);
        EXPECT_EQ(r.what, table::request::action::table);
        EXPECT_EQ(r.ranges.latitude, 43.0f);
        EXPECT_EQ(r.ranges.tilt, 30.0f);
        EXPECT_EQ(r.ranges.azimuth, -15.0f);
        EXPECT_EQ(codes(r), "ns ");
        // A single day or time is an axis with a count of 1, held in the same members that a range
        // fills.
        EXPECT_EQ(r.ranges.days.count, 1u);
        EXPECT_EQ(r.ranges.times.count, 1u);
        // The time is compared as decimal text, so 9.5 has to come back just as it was typed.
        EXPECT_EQ(table::decimal_text(r.ranges.times.range.from), "9.5");
        // Neither -f nor -o is in the lines, so these are the defaults: the records format and no
        // output file.
        EXPECT_EQ(r.format, table::output_format::records);
        EXPECT_FALSE(r.output);
    }
}

TEST(Options, DefaultsRangesListsAndForms)
{
    // Latitude and days are all that is given here; the code, the times and the tilt checked below
    // are defaults.
    table::request r = read("-l -34 --days 1:365");
    EXPECT_EQ(codes(r), "fix ");
    // Both ends count: 364 steps of one day, plus the first day.
    EXPECT_EQ(r.ranges.days.count, 365u);
    EXPECT_EQ(r.ranges.times.count, 25u); // 0:24:1
    EXPECT_EQ(r.ranges.tilt, 0.0f);

    // all stands for ns, ew and fix. The refusal message of --code also lists track and dual, but
    // all does not bring them in.
    EXPECT_EQ(codes(read("-l 0 -d 1 -c all")), "ns ew fix ");
    // A list keeps the order in which it was typed; it is not sorted into the order that all
    // gives.
    EXPECT_EQ(codes(read("-l 0 -d 1 -c fix,ns")), "fix ns ");
    EXPECT_EQ(read("-l 0 --days=1:366:7 -f csv -o t.csv").format, table::output_format::csv);

    r = read("-l 0 --days 1:366:7 -t 12 -f svg -o out.svg");
    // From 1 to 366 in steps of 7 there are 365 / 7 = 52 whole steps, so 53 days, the last of them
    // day 365. LAST need not be hit exactly.
    EXPECT_EQ(r.ranges.days.count, 53u);
    EXPECT_EQ(r.ranges.times.count, 1u);
    r = read("-l 0 -d 1 --times 6:18:0.1 -f svg -o out.svg -c all");
    // (18 - 6) / 0.1 is 120 steps, so 121 times with both ends. 0.1 has no exact binary form, and
    // a count cut down from a slightly low quotient would lose the time 18.
    EXPECT_EQ(r.ranges.times.count, 121u);
    EXPECT_EQ(r.format, table::output_format::svg);
    EXPECT_EQ(r.output, "out.svg");
    // The last of a repeated option counts.
    EXPECT_EQ(read("-l 10 -l 20 -d 1").ranges.latitude, 20.0f);

    // With --input neither a latitude nor a day is demanded, although a line without a file is
    // refused when either is absent.
    r = read("-i sets.csv -f csv");
    EXPECT_EQ(r.input, "sets.csv");
    // A lone dash is kept as the file name when it is the value of an option; as a bare argument
    // it is refused as unexpected.
    EXPECT_EQ(read("--input=-").input, "-");
    // Help wins over a latitude that would be refused as out of range, and on the next line
    // version wins over an unknown option that follows it. Neither asks for a latitude or a day.
    EXPECT_EQ(read("-l 95 --help").what, table::request::action::help);
    EXPECT_EQ(read("--version --bogus").what, table::request::action::version);
}

// Messages are compared whole, so a changed word, quote or order of names breaks a case here.
// Where a line has several faults, the expected message also fixes which check speaks first: the
// empty line lacks both latitude and day, and is told of --latitude.
TEST(Options, RefusalsNameTheOption)
{
    // In a line, '' stands for an empty argument; that is how the cases reach the refusal of an
    // empty file name.
    struct refused {
        const char* line;
        const char* message;
    };
    // A long name may be cut short while it fits one option: --lat is read as --latitude, but
    // --tim could be --time or --times and is refused with both listed. After -- an argument such
    // as -t is no longer an option. The row limit goes by the product: --days 1:366 with --times
    // 0:24:0.0001 is 366 x 240001 = 87840366 rows, above the 10000000 allowed. The bounds of
    // --azimuth depend on --azimuth-origin: 0 to 360 from north, -180 to 180 otherwise.
    const refused cases[] = {
        {"", "--latitude is required"},
        {"-l 43", "--day, --days, --date or --dates is required"},
        {"--bogus", "unknown option '--bogus'"},
        {"--lat=43", "--day, --days, --date or --dates is required"},
        {"--d=1 -l 43", "ambiguous option '--d': --day, --days, --date, --dates, --declination, "
                        "--delta-t or --decompose"},
        {"-l 43 --da 1", "ambiguous option '--da': --day, --days, --date or --dates"},
        {"-l 43 -d 1 --tim 1", "ambiguous option '--tim': --time or --times"},
        {"-l 43 -d 1 --a x", "ambiguous option '--a': --at, --azimuth, --azimuth-origin, "
                             "--albedo, --azimuths, --axis-tilt or --axis-azimuth"},
        {"-l 43 -d 1 --latitudes=4", "unknown option '--latitudes'"},
        {"-x", "unknown option '-x'"},
        {"-l 43 -d 1 extra", "unexpected argument 'extra'"},
        {"-l 43 -d 1 -", "unexpected argument '-'"},
        {"-l 43 -d 1 -- -t 5", "unexpected argument '-t'"},
        {"-l", "--latitude: needs a value"},
        {"-l 43 -d 1 --times", "--times: needs a value"},
        {"--help=yes", "--help: takes no value"},
        {"-l 43x -d 1", "--latitude: '43x' is not a number"},
        {"-l 1d1 -d 1", "--latitude: '1d1' is not a number"},
        {"-l 95 -d 1", "--latitude: '95' is out of range (-90 to 90)"},
        {"-l 1e39 -d 1", "--latitude: '1e39': real value beyond single-precision range"},
        {"-l 43 -d 0", "--day: '0' is out of range (1 to 366)"},
        {"-l 43 -d 367", "--day: '367' is out of range (1 to 366)"},
        {"-l 43 -d 1 -t 24.01", "--time: '24.01' is out of range (0 to 24)"},
        {"-l 43 -d 1 --tilt 181", "--tilt: '181' is out of range (0 to 180)"},
        {"-l 43 -d 1 --tilt -1", "--tilt: '-1' is out of range (0 to 180)"},
        {"-l 43 -d 1 --azimuth -180.5", "--azimuth: '-180.5' is out of range (-180 to 180)"},
        {"-l 43 -d 1 --days 1:2", "--day and --days cannot both be given"},
        {"-l 43 -d 1 --date 2026-01-01", "--day and --date cannot both be given"},
        {"-l 43 --days 1:2 --dates 2026-01-01:2026-01-02",
         "--days and --dates cannot both be given"},
        {"-l 43 --date 2026-01-01 --dates 2026-01-01:2026-01-02",
         "--date and --dates cannot both be given"},
        {"-l 43 -d 1.5", "--day: '1.5' is not a whole number of days"},
        {"-l 43 --days 1.5:3", "--days: FIRST '1.5' is not a whole number of days"},
        {"-l 43 --days 1:3.5", "--days: LAST '3.5' is not a whole number of days"},
        {"-l 43 --days 1:3:0.5", "--days: STEP '0.5' is not a whole number of days"},
        {"-l 43 --days 1:3:0", "--days: STEP '0' is not above 0"},
        {"-l 43 --date 2026-02-29",
         "--date: '2026-02-29' is not a date: February 2026 has 28 days"},
        {"-l 43 --date 2026-13-01", "--date: '2026-13-01' is not a date: there is no month 13"},
        {"-l 43 --date 2026-1-1", "--date: '2026-1-1' is not a date (YYYY-MM-DD)"},
        {"-l 43 --date 172", "--date: '172' is not a date (YYYY-MM-DD)"},
        {"-l 43 --dates 2026-01-01", "--dates: '2026-01-01' is not FROM:TO[:STEP]"},
        {"-l 43 --dates 2026-02-01:2026-01-01",
         "--dates: FROM '2026-02-01' is after TO '2026-01-01'"},
        {"-l 43 --dates 2026-01-01:2026-01-09:1.5",
         "--dates: STEP '1.5' is not a whole number of days"},
        {"-l 43 --dates 2026-01-01:2026-02-30", "--dates: '2026-02-30' is not a date: February "
                                                "2026 has 28 days"},
        {"-l 43 -d 1 --clock", "--clock needs --longitude and --utc-offset"},
        {"-l 43 -d 1 --clock --longitude 10", "--clock needs --longitude and --utc-offset"},
        {"-l 43 -d 1 --clock=yes", "--clock: takes no value"},
        {"-l 43 -d 1 --longitude 180.5", "--longitude: '180.5' is out of range (-180 to 180)"},
        {"-l 43 -d 1 --position=spa",
         "--position=spa needs calendar instants: dates (--date or --dates) and clock times "
         "(--clock or --tz)"},
        {"-l 43 --date 2026-01-01 --position=spa",
         "--position=spa needs calendar instants: clock times (--clock or --tz)"},
        {"-l 43 --date 2026-01-01 --position=exact", "--position: 'exact' is not spa or textbook"},
        {"-l 43 -d 1 --elevation -501", "--elevation: '-501' is out of range (-500 to 9000)"},
        {"-l 43 -d 1 --elevation 9000.5", "--elevation: '9000.5' is out of range (-500 to 9000)"},
        {"-l 43 -d 1 --pressure 0", "--pressure: '0' is not above 0"},
        {"-l 43 -d 1 --delta-t 10001", "--delta-t: '10001' is out of range (-10000 to 10000)"},
        {"-l 43 -d 1 --refraction=yes", "--refraction: 'yes' is not on or off"},
        {"-l 43 --date 2026-01-01 --longitude 5 --tz Europe/Amstredam",
         "--tz: no time zone 'Europe/Amstredam' in /usr/share/zoneinfo"},
        {"-l 43 --date 2026-01-01 --tz UTC+1", "--tz needs --longitude"},
        {"-l 43 --date 2026-01-01 --longitude 5 --tz UTC+1 --utc-offset 1",
         "--tz and --utc-offset cannot both be given"},
        {"-l 43 -d 1 --longitude 5 --tz UTC+1",
         "--tz needs dates (--date or --dates): daylight saving depends on the day"},
        {"-l 43 --date 2026-01-01 --tz-fold=later", "--tz-fold needs --tz"},
        {"-l 43 --date 7001-01-01 --clock --longitude 5 --utc-offset 1",
         "--date: the year 7001 is outside the Solar Position Algorithm's -2000 to 6000"},
        {"-l 52 --date 2026-03-29 --longitude 5 --tz Europe/Amsterdam -t 2.5",
         "--time: '2.5' on 2026-03-29 does not exist: the clocks skip from UTC+01:00 to "
         "UTC+02:00; --tz-fold=earlier or later reads it in one of them"},
        {"-l 52 --dates 2026-10-24:2026-10-26 --longitude 5 --tz Europe/Amsterdam -t 2.5",
         "--time: '2.5' on 2026-10-25 happens twice, at UTC+02:00 and at UTC+01:00; "
         "--tz-fold=earlier or later says which"},
        {"-l 43 -d 1 --longitude east", "--longitude: 'east' is not a number"},
        {"-l 43 -d 1 --utc-offset -12.5", "--utc-offset: '-12.5' is out of range (-12 to 14)"},
        {"-l 43 -d 1 --utc-offset 5.3333", "--utc-offset: '5.3333' is not a whole number of "
                                           "minutes"},
        {"-l 43 -d 1 --declination=true", "--declination: 'true' is not cooper or spencer"},
        {"-l 43 -d 1 --azimuth-origin=east", "--azimuth-origin: 'east' is not south or north"},
        {"-l 43 -d 1 --azimuth-origin=north --azimuth -10",
         "--azimuth: '-10' is out of range (0 to 360)"},
        {"-l 43 -d 1 --azimuth 190", "--azimuth: '190' is out of range (-180 to 180)"},
        {"-l 43 --at t.txt", "--at needs --longitude"},
        {"-l 43 --at t.txt --longitude 1 -d 1", "--at and --day cannot both be given"},
        {"-l 43 --at t.txt --longitude 1 --times 0:1:1", "--at and --times cannot both be given"},
        {"-l 43 --at '' --longitude 1", "--at: the file name is empty"},
        {"--at t.txt --longitude 1", "--latitude is required"},
        {"-i sets.csv --at t.txt", "--input and --at cannot both be given"},
        {"-l 43 -d 1 --columns=rb", "--columns: only the csv and json formats have columns"},
        {"-l 43 -d 1 -f csv --columns=rb,rb", "--columns: 'rb' is given twice"},
        {"-l 43 -d 1 -f json --columns=rb,Rb",
         "--columns: 'Rb' is not a column; the columns are code,latitude,day,time,tilt,azimuth,"
         "declination,sunset_hour_angle,incidence,zenith,rb,day_length,date,clock_time,"
         "solar_time,equation_of_time,solar_altitude,solar_azimuth,sunrise,sunset,day_hours,"
         "sun_up,sun_on_surface,timestamp,solar_noon,sunrise_time,sunset_time,solar_noon_time,"
         "polar,position_time,ghi,dni,dhi,albedo,temp_air,pressure,dni_extra,airmass,"
         "poa_global,poa_direct,poa_sky_diffuse,poa_ground_diffuse,poa_isotropic,"
         "poa_circumsolar,poa_horizon,tracker_theta,surface_tilt,surface_azimuth,decomposed,"
         "shaded,id"},
        {"-l 43 -d 1 -t 1 --times 0:1:1", "--time and --times cannot both be given"},
        {"-l 43 --days 1", "--days: '1' is not FIRST:LAST[:STEP]"},
        {"-l 43 --days 1:x", "--days: 'x' is not a number"},
        {"-l 43 --days 1:2:3:4", "--days: '1:2:3:4' is not FIRST:LAST[:STEP]"},
        {"-l 43 -d 1 --times 0:24", "--times: '0:24' is not FROM:TO:STEP"},
        {"-l 43 --days 200:100", "--days: FIRST '200' is above LAST '100'"},
        {"-l 43 -d 1 --times 12:6:1", "--times: FROM '12' is above TO '6'"},
        {"-l 43 -d 1 --times 0:24:0", "--times: STEP '0' is not above 0"},
        {"-l 43 -d 1 --times 0:24:-1", "--times: STEP '-1' is not above 0"},
        {"-l 43 -d 1 --times 0:24:x", "--times: 'x' is not a number"},
        {"-l 43 -d 1 --times 0:25:1", "--times: '25' is out of range (0 to 24)"},
        {"-l 43 -d 1 --times :24:1", "--times: '' is not a number"},
        {"-l 43 -d 1 --times 0:24:1e-61", "--times: '1e-61' has more than 60 decimal places"},
        {"-l 43 --days 1:366 --times 0:24:0.0001",
         "--times: the table would have more than 10000000 rows"},
        {"-l 43 --dates 0000-01-01:9999-12-31 -c all",
         "--dates: the table would have more than 10000000 rows"},
        {"-l 43 -d 1 -c", "--code: needs a value"},
        {"-l 43 -d 1 -c NS", "--code: 'NS' is not ns, ew, fix, track, dual or all"},
        {"-l 43 -d 1 -c ns,,ew", "--code: '' is not ns, ew, fix, track, dual or all"},
        {"-l 43 -d 1 -c all,ns", "--code: 'all' stands alone, not in a list"},
        {"-l 43 -d 1 -c ew,ns,ew", "--code: 'ew' is given twice"},
        {"-l 43 -d 1 -f xml", "--format: 'xml' is not records, csv, json or svg"},
        {"-l 43 -d 1 -o ''", "--output: the file name is empty"},
        {"-i ''", "--input: the file name is empty"},
        {"-i sets.csv -l 43", "--input and --latitude cannot both be given"},
        {"-i sets.csv --times 0:24:1", "--input and --times cannot both be given"},
        {"-l 43 -d 1 -t 12 -f svg",
         "--format=svg: the chart needs exactly one of the day and the time to vary"},
        {"-l 43 --days 1:365 -f svg",
         "--format=svg: the chart needs exactly one of the day and the time to vary"},
        {"-l 43 -d 1 --chart=day", "--chart: only the svg format draws a chart"},
        {"-l 43 -d 1 -f csv --night=hide", "--night: only the svg format draws a chart"},
        {"-l 43 -d 1 -f json --rb-range 0:2", "--rb-range: only the svg format draws a chart"},
        {"-l 43 -d 1 --size 800x600", "--size: only the svg format draws a chart"},
        {"-l 43 -d 1 -f svg --chart=pie", "--chart: 'pie' is not auto, day, year or sunpath"},
        {"-l 43 -d 1 -f svg --chart=Day", "--chart: 'Day' is not auto, day, year or sunpath"},
        {"-l 43 -d 1 -f svg --night=grey", "--night: 'grey' is not faint or hide"},
        {"-l 43 -d 1 --times 0:24:1 -f svg --rb-range 2", "--rb-range: '2' is not LO:HI"},
        {"-l 43 -d 1 --times 0:24:1 -f svg --rb-range 0:1:2", "--rb-range: '0:1:2' is not LO:HI"},
        {"-l 43 -d 1 --times 0:24:1 -f svg --rb-range 0:x", "--rb-range: 'x' is not a number"},
        {"-l 43 -d 1 --times 0:24:1 -f svg --rb-range 3:1",
         "--rb-range: LO '3' is not below HI '1'"},
        {"-l 43 -d 1 --times 0:24:1 -f svg --rb-range 1:1",
         "--rb-range: LO '1' is not below HI '1'"},
        {"-l 43 -d 1 --times 0:24:1 -f svg --rb-range -2e6:1",
         "--rb-range: '-2e6' is out of range (-10000 to 10000)"},
        {"-l 43 -d 1 --times 0:24:1 -f svg --size 800",
         "--size: '800' is not WIDTHxHEIGHT, in pixels (1000x680)"},
        {"-l 43 -d 1 --times 0:24:1 -f svg --size 800X600",
         "--size: '800X600' is not WIDTHxHEIGHT, in pixels (1000x680)"},
        {"-l 43 -d 1 --times 0:24:1 -f svg --size 599x600",
         "--size: '599x600' is not WIDTHxHEIGHT with a width of 600 to 4000 and a height of 400 "
         "to 3000 pixels"},
        {"-l 43 -d 1 --times 0:24:1 -f svg --size 800x3001",
         "--size: '800x3001' is not WIDTHxHEIGHT with a width of 600 to 4000 and a height of "
         "400 to 3000 pixels"},
        {"-l 43 -d 1 --times 0:24:1 -f svg --size +800x600",
         "--size: '+800x600' is not WIDTHxHEIGHT with a width of 600 to 4000 and a height of "
         "400 to 3000 pixels"},
        {"-l 43 --days 1:3 --times 0:24:1 -f svg --chart=day",
         "--chart=day: the chart needs the time to vary over one day"},
        {"-l 43 -d 1 -t 12 -f svg --chart=day",
         "--chart=day: the chart needs the time to vary over one day"},
        {"-l 43 -d 1 --times 0:24:1 -f svg --chart=year",
         "--chart=year: the chart needs the day to vary at one time"},
        {"-l 43 -f svg --chart=sunpath -t 12",
         "--time: the sun path (--chart=sunpath) draws whole days"},
        {"-l 43 -f svg --chart=sunpath --times 6:18:1",
         "--times: the sun path (--chart=sunpath) draws whole days"},
        {"-l 43 -f svg --chart=sunpath --night=hide",
         "--night: the sun path has no night curves; it draws the sun above the horizon"},
        {"-l 43 -f svg --chart=sunpath --rb-range=0:2", "--rb-range: the sun path has no Rb axis"},
        {"-l 43 -f svg --chart=sunpath --dates 2025-01-01:2026-01-02",
         "--dates: the sun path draws at most 366 days, one curve each"},
        {"-l 43 -f svg --chart=sunpath --days 1:366 --code ns", "(accepted)"},
        {"-f svg --chart=sunpath", "--latitude is required"},
        {"-i sets.csv -f svg --chart=sunpath",
         "--chart=sunpath: the sun path is drawn for the days of the command line, not from "
         "--input"},
        {"-l 43 --longitude 1 --at t.txt -f svg --chart=day",
         "--chart=day: the chart of --at runs over the timestamps' dates and times "
         "(--chart=auto)"},
        {"-l 43 -f svg --chart=sunpath --clock --longitude 1",
         "--clock needs --longitude and --utc-offset"},
        // --tz with the rows of a file and the sun path.
        {"-i sets.csv --tz UTC+1 --utc-offset 1", "--tz and --utc-offset cannot both be given"},
        {"-i sets.csv --tz-fold=later", "--tz-fold needs --tz"},
        {"-i sets.csv --tz Europe/Amstredam",
         "--tz: no time zone 'Europe/Amstredam' in /usr/share/zoneinfo"},
        {"-l 43 --longitude 1 --at t.txt --tz UTC+1 --utc-offset 1",
         "--tz and --utc-offset cannot both be given"},
        {"-l 43 --longitude 1 --at t.txt --tz-fold=earlier", "--tz-fold needs --tz"},
        {"-l 43 -f svg --chart=sunpath --longitude 1 --tz UTC+1 --days 1:100:10",
         "--tz needs dates (--date or --dates): daylight saving depends on the day"},
        {"-l 43 -f svg --chart=sunpath --longitude 1 --tz UTC+1 --tz-fold=later",
         "--tz-fold: the sun path draws every clock hour that exists, each in its offset"},
        {"-l 43 -f svg --chart=sunpath --tz UTC+1", "--tz needs --longitude"},
    };
    // The line is added to a failure because several cases expect the same message, which alone
    // would not tell them apart.
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.line), c.message) << c.line;
}

TEST(Options, TheChartItsKindNightRbRangeAndSize)
{
    // Without chart options the kind is left automatic and night is faint, while the Rb range and
    // the size stay empty instead of holding default numbers.
    table::request r = read("-l 43 -d 1 --times 0:24:1 -f svg");
    EXPECT_EQ(r.chart.kind, table::chart_kind::automatic);
    EXPECT_EQ(r.chart.night, table::night_style::faint);
    EXPECT_FALSE(r.chart.rb_range);
    EXPECT_FALSE(r.chart.size);

    r = read("-l 43 -d 1 --times 0:24:1 -f svg --chart=day --night=hide --rb-range=-0.5:2.25 "
             "--size=1200x800");
    EXPECT_EQ(r.chart.kind, table::chart_kind::day);
    EXPECT_EQ(r.chart.night, table::night_style::hide);
    // Asserted and not just expected: ASSERT_TRUE leaves the test when the optional is empty, and
    // using -> on an empty one is undefined. The size below is handled the same way.
    ASSERT_TRUE(r.chart.rb_range);
    // -0.5 and 2.25 are sums of powers of two, so plain equality holds without a tolerance.
    EXPECT_EQ(r.chart.rb_range->low, -0.5);
    EXPECT_EQ(r.chart.rb_range->high, 2.25);
    ASSERT_TRUE(r.chart.size);
    EXPECT_EQ(r.chart.size->width, 1200);
    EXPECT_EQ(r.chart.size->height, 800);
    // 600x400 is the smallest size taken and 1e4 the highest bound for the Rb range, so both
    // limits are inclusive. --rb is enough to name --rb-range.
    r = read("-l 43 -d 1 --times 0:24:1 -f svg --size 600x400 --rb 0:1e4");
    EXPECT_EQ(r.chart.size->width, 600);
    EXPECT_EQ(r.chart.rb_range->high, 1e4);
    // 4000x3000 is the largest size taken. Two days at one time make the day the one axis that
    // varies, which the chart needs.
    EXPECT_EQ(read("-l 43 -f svg --size 4000x3000 -t 1 --days 1:2").chart.size->height, 3000);
    EXPECT_EQ(read("-l 43 --days 1:365 -t 12 -f svg --chart year").chart.kind,
              table::chart_kind::year);

    // A sun path takes the days given, or the 21st of each month; no times.
    r = read("-l 40 -f svg --chart=sunpath");
    EXPECT_EQ(r.chart.kind, table::chart_kind::sun_path);
    // default_days tells a sun path without day options from one with them; the next request gives
    // --dates and must clear it.
    EXPECT_TRUE(r.chart.default_days);
    r = read("-l 40 -f svg --chart=sunpath --dates 2026-01-01:2026-12-31:7 --tilt 90");
    EXPECT_FALSE(r.chart.default_days);
    // 2026-01-01 and 2026-12-31 are 364 days apart, so 364 / 7 = 52 steps and 53 dates, the last
    // one being 2026-12-31 itself.
    EXPECT_EQ(r.ranges.days.count, 53u);
    EXPECT_EQ(r.ranges.tilt, 90.0f);
    // The sun path takes --clock under the same rule as a table: longitude and UTC offset must
    // both be given, or the line is refused.
    r = read("-l 40 -f svg --chart=sunpath --clock --longitude -89.4 --utc-offset -6");
    EXPECT_TRUE(r.ranges.frame.clock);

    // The charts now drawn over clock time, timestamps and dates of several years.
    EXPECT_EQ(read("-l 43 --times 1:2:1 -d 1 -f svg --clock --longitude 1 --utc-offset 0").format,
              table::output_format::svg);
    // 31 days of December and 31 of January, so a range of dates may run across the end of a year.
    EXPECT_EQ(read("-l 43 --dates 2025-12-01:2026-01-31 -t 12 -f svg").ranges.days.count, 62u);
    EXPECT_EQ(read("-l 43 --longitude 1 --at t.txt -f svg").at, "t.txt");
}

TEST(Options, PrefixesTheSiteTheClockAndTheCalendar)
{
    // --lat, --long, --utc and --cl are each enough to name one option. The value after --long is
    // attached with =, the one after --lat is an argument of its own.
    table::request r = read("--lat 43.07 --long=-89.4 --utc=-6 --date 2024-12-31 -t 10.5 --cl");
    EXPECT_EQ(r.ranges.latitude, 43.07f);
    // Compared as a double, while the latitude above is compared as a float. -89.4 has no exact
    // binary form, so -89.4f would be a different number and the check would fail.
    EXPECT_EQ(r.longitude, -89.4);
    EXPECT_EQ(r.utc_offset, -6.0);
    EXPECT_TRUE(r.ranges.frame.clock);
    // With --clock on, the longitude has to reach the frame as well as the request.
    EXPECT_EQ(r.ranges.frame.longitude, -89.4);
    EXPECT_TRUE(r.ranges.days.dated);
    EXPECT_EQ(r.ranges.days.count, 1u);
    // 2024 is a leap year, so its last day is number 366. For a dated axis, days.first has to go
    // through date_of before it can be read as a calendar date.
    EXPECT_EQ(table::day_of_year(table::date_of(r.ranges.days.first)), 366);
    // The line has no --declination, so cooper is the default.
    EXPECT_EQ(r.ranges.frame.declination, solar::declination_method::cooper);

    // first_day is a day of the year also for ranges given as dates, so that both kinds of range
    // share one table.
    struct counted {
        const char* line;
        std::uint64_t days;
        int first_day;
    };
    // February 27 is day 31 + 27 = 58 in both years; the leap day shows in the count alone, with
    // the 27th, 28th, 29th, 1st and 2nd making 5. 1:365:91 gives 1, 92, 183, 274 and 365.
    // 1e2:2e2:1e2 gives 100 and 200: a day may be written with an exponent or as 172.0, as long as
    // its value is whole.
    const counted ranges[] = {
        {"-l 0 --dates 2024-02-27:2024-03-02", 5, 58},   // the leap day counts
        {"-l 0 --dates 2023-02-27:2023-03-02:2", 2, 58}, // 02-27 and 03-01
        {"-l 0 --dates 2025-12-30:2026-01-02", 4, 364},
        {"-l 0 --days 1:365:91", 5, 1},
        {"-l 0 --days=1e2:2e2:1e2", 2, 100},
        {"-l 0 -d 172.0", 1, 172},
    };
    for (const auto& c : ranges) {
        SCOPED_TRACE(c.line);
        table::request counted = read(c.line);
        EXPECT_EQ(counted.ranges.days.count, c.days);
        const table::day_axis& days = counted.ranges.days;
        // days.first has two meanings: a date to be converted when dated is set, and the day of
        // the year itself when it is not. Reading it without asking dated first would mix the two.
        EXPECT_EQ(days.dated ? table::day_of_year(table::date_of(days.first)) : days.first,
                  c.first_day);
    }

    EXPECT_EQ(read("-h").what, table::request::action::help);
    EXPECT_EQ(read("--he").what, table::request::action::help);
    EXPECT_EQ(read("--vers").what, table::request::action::version);
    // An exact name wins over the longer names it begins.
    EXPECT_EQ(read("-l 0 --day 5").ranges.days.first, 5);
    EXPECT_EQ(table::decimal_text(read("-l 0 -d 1 --time 7").ranges.times.range.from), "7");

    // A compass bearing becomes the azimuth from due south, converted as typed.
    EXPECT_EQ(read("-l 0 -d 1 --azimuth-origin north --azimuth 195.1").ranges.azimuth,
              typed("15.1"));
    // North is 0 on the compass and 0 - 180 = -180 from due south, the low end of the range and
    // not +180. The case above shows that 180 is taken off before rounding to float: 195.1f - 180
    // is about 15.100006, which is not the float nearest to 15.1.
    EXPECT_EQ(read("-l 0 -d 1 --azimuth-origin=north --azimuth 0").ranges.azimuth, -180.0f);
    EXPECT_EQ(read("-l 0 -d 1 --azimuth-origin=north --azimuth 90.25").ranges.azimuth,
              typed("-89.75"));
    // The flag is kept even when no --azimuth is given.
    EXPECT_TRUE(read("-l 0 -d 1 --azimuth-origin=north").azimuth_north);
    EXPECT_EQ(read("-l 0 -d 1 --declination spencer").ranges.frame.declination,
              solar::declination_method::spencer);

    r = read("-l 0 -d 1 -f json --columns timestamp,rb");
    EXPECT_EQ(r.format, table::output_format::json);
    // The columns come in the order typed. In the list that the refusal of an unknown column
    // prints, rb stands before timestamp.
    EXPECT_EQ(r.columns, (std::vector<table::column>{table::column::timestamp, table::column::rb}));
    // Without --columns, a csv of plain days gets the 29 columns from code to polar in that same
    // list; position_time and those after it are left out.
    EXPECT_EQ(read("-l 0 -d 1 -f csv").columns.size(), 29u);

    r = read("--at - --longitude 10 -l 43 -c all");
    EXPECT_EQ(r.at, "-");
    // --at turns the clock on without --clock, and it is accepted with a longitude and no UTC
    // offset.
    EXPECT_TRUE(r.ranges.frame.clock);
    EXPECT_FALSE(r.utc_offset);
    EXPECT_EQ(r.ranges.codes.size(), 3u);
    // With --input the clock is accepted without a longitude, while a line with -l and -d needs
    // both --longitude and --utc-offset for it.
    r = read("-i sets.csv --clock --utc-offset 5.75");
    EXPECT_EQ(r.input, "sets.csv");
    EXPECT_TRUE(r.ranges.frame.clock);
    EXPECT_EQ(r.utc_offset, 5.75);
    EXPECT_FALSE(r.longitude);
}

// A weather file's rows: the site and the surfaces from the command line where given,
// the sky, the albedo, the label, the sums and the sweep.
TEST(Options, AWeatherFileAndWhatItsRowsTake)
{
    // A weather file is enough by itself: no latitude and no day are asked for.
    table::request plain = read("-w w.epw -f csv");
    EXPECT_EQ(plain.weather, "w.epw");
    EXPECT_EQ(plain.columns, table::all_columns()); // every column, the weather's too
    // The latitude stays empty when it is not given, so it can be told from a latitude of 0.
    EXPECT_FALSE(plain.weather_options.latitude);
    EXPECT_EQ(plain.weather_options.sky, irradiance::sky_model::perez);
    // The enumerator's value serves as a count: position_time is 29 counting from 0, so 29 columns
    // come before it. A column inserted ahead of it would move this value and break the literal
    // 29u in the test before.
    EXPECT_EQ(read("-l 0 -d 1 -f csv").columns.size(),
              static_cast<std::size_t>(table::column::position_time));

    // With a weather file the latitude goes into weather_options, while the longitude and the UTC
    // offset stay in the request itself.
    table::request given = read("--weather=- -l -33.5 --longitude 18.4 --utc-offset 2 --sky "
                                "hdkr --albedo 0.35 --label middle --summary monthly -f json");
    EXPECT_EQ(given.weather, "-");
    EXPECT_EQ(given.weather_options.latitude, -33.5);
    EXPECT_EQ(given.longitude, 18.4);
    EXPECT_EQ(given.utc_offset, 2.0);
    EXPECT_EQ(given.weather_options.sky, irradiance::sky_model::hdkr);
    EXPECT_EQ(given.weather_options.albedo, 0.35);
    EXPECT_EQ(given.weather_options.label, weather::label_position::middle);
    EXPECT_EQ(given.weather_options.summary, table::summary_period::monthly);

    table::request sweep = read("-w w.epw --tilts 0:90:10 --azimuths=-90:90:45 -f csv");
    // Both optionals must hold a range before the counts below may dereference them.
    ASSERT_TRUE(sweep.weather_options.tilts && sweep.weather_options.azimuths);
    // 0 to 90 by 10 makes 10 tilts and -90 to 90 by 45 makes 5 azimuths, ends included.
    EXPECT_EQ(sweep.weather_options.tilts->count, 10u);
    EXPECT_EQ(sweep.weather_options.azimuths->count, 5u);

    struct refused {
        const char* line;
        const char* message;
    };
    // Options are tied to their source both ways: --day is refused with --weather, and --sky
    // without it. The sweep is limited by its product: 0:180:0.01 is 18001 tilts, and with 361
    // azimuths that makes 6498361 surfaces, above 100000, though neither list alone has that many.
    const refused cases[] = {
        {"-w w.epw -d 1", "--weather and --day cannot both be given"},
        {"-w w.epw --at t.txt", "--weather and --at cannot both be given"},
        {"-w w.epw -i s.csv", "--weather and --input cannot both be given"},
        {"-w w.epw --clock", "--weather and --clock cannot both be given"},
        {"-w ''", "--weather: the file name is empty"},
        {"-w w.epw --sky klucher", "--sky: 'klucher' is not isotropic, haydavies, hdkr or perez"},
        {"-w w.epw --albedo 1.5", "--albedo: '1.5' is out of range (0 to 1)"},
        {"-w w.epw --label=centre", "--label: 'centre' is not end, start or middle"},
        {"-w w.epw -f csv --summary weekly", "--summary: 'weekly' is not daily, monthly or annual"},
        {"-w w.epw --summary daily", "--summary: the sums are written as csv or json"},
        {"-w w.epw -f csv --summary daily --columns code",
         "--summary and --columns cannot both be given: the sums have columns of their own"},
        {"-w w.epw --tilts 0:90:10", "--tilts and --azimuths are given together"},
        {"-w w.epw --tilts 0:90:10 --azimuths 0:0:1 --tilt 5",
         "--tilts and --tilt cannot both be given"},
        {"-w w.epw --tilts 0:90:10 --azimuths 0:0:1 -c ns",
         "--tilts and --code cannot both be given"},
        {"-w w.epw --tilts 0:180:0.01 --azimuths=-180:180:1",
         "--tilts, --azimuths: the sweep would have more than 100000 surfaces"},
        {"-w w.epw --tilts 0:190:10 --azimuths 0:0:1", "--tilts: '190' is out of range (0 to 180)"},
        {"-l 43 -d 1 --sky perez", "--sky: only the rows of a weather file (--weather) take it"},
        {"-l 43 -d 1 --summary annual",
         "--summary: only the rows of a weather file (--weather) take it"},
    };
    for (const refused& c : cases)
        EXPECT_EQ(refusal(c.line), c.message) << c.line;
}

// Rows are codes x days x times, and the limit itself is still allowed.
TEST(Options, TenMillionRowsAreAllowed)
{
    // 3 codes x 1 day x 3,333,333 times is within; one more time is not.
    EXPECT_EQ(table::row_count(read("-l 0 -d 1 -c all --times 0:3.333332:0.000001").ranges),
              9'999'999u);
    // One more time makes 3333334 of them, and 3 x 3333334 = 10000002 is above the limit.
    EXPECT_EQ(refusal("-l 0 -d 1 -c all --times 0:3.333333:0.000001"),
              "--times: the table would have more than 10000000 rows");
    // With the single default code, 9.999999 / 0.000001 is 9999999 steps and so exactly 10000000
    // rows, the highest count taken. A count that was off by one would be refused or fail the
    // comparison.
    EXPECT_EQ(table::row_count(read("-l 0 -d 1 --times 0:9.999999:0.000001").ranges), 10'000'000u);
}

} // namespace

namespace {

// --help is made from the table the parser reads: each option it shows, in its long and
// short form and with the value it names, is one the parser takes as shown.
TEST(Options, HelpShowsEachOptionAsTheParserTakesIt)
{
    std::istringstream lines(table::usage_text());
    int shown = 0;
    for (std::string line; std::getline(lines, line);) {
        // Two shapes of line introduce an option: two spaces and a letter with its dash, or six
        // spaces and a long name without a letter. Other lines of the help are passed over.
        bool letter = line.starts_with("  -");
        if (!letter && !line.starts_with("      --"))
            continue;
        // Looks for two dashes in a row, which skips the single dash of the letter form and lands
        // on the long name.
        std::size_t start = line.find("--");
        // head is the long name with the value it shows, up to the next space. If the line ends
        // there, find gives npos, and substr cuts the resulting huge count down to the end of the
        // line.
        std::string head = line.substr(start, line.find(' ', start) - start);
        // A comma here belongs to the help's sentence and would otherwise become part of the name.
        if (head.ends_with(","))
            head.pop_back();
        SCOPED_TRACE(line);
        EXPECT_LE(line.size(), 100u);
        // Without = find gives npos and the whole head is the name. The check below adds =1 to
        // plain options as well; one that takes no value is refused for that, which still shows
        // that the parser knows it.
        std::string long_name = head.substr(0, head.find('='));
        // An option the parser does not know is refused by that name alone.
        EXPECT_EQ(refusal(long_name + "=1").find("unknown option"), std::string::npos);
        bool valued = head.find('=') != std::string::npos;
        // Given bare and last, an option shown with a value must complain that it needs one, and
        // one shown without must not. Help that names a value the parser does not take, or leaves
        // out one that it does, fails here.
        EXPECT_EQ(refusal(long_name).find("needs a value") != std::string::npos, valued);
        if (valued && letter) { // its short form takes the value too
            // The dash and the letter are characters 2 and 3 of the line. If the letter took no
            // value, 1 would be left over as an unexpected argument. The unknown option is
            // reported ahead of the check of the value, so 1 need not be a good value for the
            // option.
            EXPECT_EQ(refusal(line.substr(2, 2) + " 1 --bogus"), "unknown option '--bogus'");
        }
        ++shown;
    }
    // Keeps the test from passing on nothing: if the layout of the help changed so that no line
    // matched, the loop would check no option and still succeed.
    EXPECT_GE(shown, 20);
}

} // namespace
