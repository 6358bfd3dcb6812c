// The command line: what it asks for, and every refusal with its one-line message.
#include "table/options.hpp"

#include "table/errors.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string_view> words(const std::string& line)
{
    static std::vector<std::string> kept;
    kept.clear();
    std::istringstream in(line);
    for (std::string word; in >> word;)
        kept.push_back(word == "''" ? "" : word);
    return {kept.begin(), kept.end()};
}

table::request read(const std::string& line)
{
    auto arguments = words(line);
    return table::read_command_line(arguments);
}

std::string refusal(const std::string& line)
{
    try {
        read(line);
    } catch (const table::usage_error& error) {
        return error.message;
    }
    return "(accepted)";
}

std::string codes(const table::request& r)
{
    std::string names;
    for (auto code : r.ranges.codes)
        names += std::string(table::code_name(code)) + " ";
    return names;
}

TEST(options, long_and_short_forms_with_and_without_equals)
{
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
        EXPECT_EQ(r.ranges.days.count, 1u);
        EXPECT_EQ(r.ranges.times.count, 1u);
        EXPECT_EQ(table::decimal_text(r.ranges.times.range.from), "9.5");
        EXPECT_EQ(r.format, table::output_format::records);
        EXPECT_FALSE(r.output);
    }
}

TEST(options, defaults_ranges_lists_and_forms)
{
    table::request r = read("-l -34 --days 1:365");
    EXPECT_EQ(codes(r), "fix ");
    EXPECT_EQ(r.ranges.days.count, 365u);
    EXPECT_EQ(r.ranges.times.count, 25u); // 0:24:1
    EXPECT_EQ(r.ranges.tilt, 0.0f);

    EXPECT_EQ(codes(read("-l 0 -d 1 -c all")), "ns ew fix ");
    EXPECT_EQ(codes(read("-l 0 -d 1 -c fix,ns")), "fix ns ");
    EXPECT_EQ(read("-l 0 --days=1:366:7 -f csv -o t.csv").format, table::output_format::csv);

    r = read("-l 0 --days 1:366:7 -t 12 -f svg -o out.svg");
    EXPECT_EQ(r.ranges.days.count, 53u);
    EXPECT_EQ(r.ranges.times.count, 1u);
    r = read("-l 0 -d 1 --times 6:18:0.1 -f svg -o out.svg -c all");
    EXPECT_EQ(r.ranges.times.count, 121u);
    EXPECT_EQ(r.format, table::output_format::svg);
    EXPECT_EQ(r.output, "out.svg");
    // The last of a repeated option counts.
    EXPECT_EQ(read("-l 10 -l 20 -d 1").ranges.latitude, 20.0f);

    r = read("-i sets.csv -f csv");
    EXPECT_EQ(r.input, "sets.csv");
    EXPECT_EQ(read("--input=-").input, "-");
    EXPECT_EQ(read("-l 95 --help").what, table::request::action::help);
    EXPECT_EQ(read("--version --bogus").what, table::request::action::version);
}

TEST(options, refusals_name_the_option)
{
    struct refused {
        const char* line;
        const char* message;
    };
    const refused cases[] = {
        {"", "--latitude is required"},
        {"-l 43", "--day or --days is required"},
        {"--bogus", "unknown option '--bogus'"},
        {"--lat=43", "unknown option '--lat'"},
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
        {"-l 43 -d 1 -t 1 --times 0:1:1", "--time and --times cannot both be given"},
        {"-l 43 --days 1", "--days: '1' is not FIRST:LAST[:STEP]"},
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
        {"-l 43 --days 1:366:0.00001 -c all",
         "--days: the table would have more than 10000000 rows"},
        {"-l 43 -d 1 -c", "--code: needs a value"},
        {"-l 43 -d 1 -c NS", "--code: 'NS' is not ns, ew, fix or all"},
        {"-l 43 -d 1 -c ns,,ew", "--code: '' is not ns, ew, fix or all"},
        {"-l 43 -d 1 -c all,ns", "--code: 'all' stands alone, not in a list"},
        {"-l 43 -d 1 -c ew,ns,ew", "--code: 'ew' is given twice"},
        {"-l 43 -d 1 -f xml", "--format: 'xml' is not records, csv or svg"},
        {"-l 43 -d 1 -o ''", "--output: the file name is empty"},
        {"-i ''", "--input: the file name is empty"},
        {"-i sets.csv -l 43", "--input and --latitude cannot both be given"},
        {"-i sets.csv --times 0:24:1", "--input and --times cannot both be given"},
        {"-l 43 -d 1 -t 12 -f svg",
         "--format=svg: the chart needs exactly one of the day and the time to vary"},
        {"-l 43 --days 1:365 -f svg",
         "--format=svg: the chart needs exactly one of the day and the time to vary"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.line), c.message) << c.line;
}

TEST(options, ten_million_rows_are_allowed)
{
    // 3 codes x 1 day x 3,333,333 times is within; one more time is not.
    EXPECT_EQ(table::row_count(read("-l 0 -d 1 -c all --times 0:3.333332:0.000001").ranges),
              9'999'999u);
    EXPECT_EQ(refusal("-l 0 -d 1 -c all --times 0:3.333333:0.000001"),
              "--times: the table would have more than 10000000 rows");
    EXPECT_EQ(table::row_count(read("-l 0 -d 1 --times 0:9.999999:0.000001").ranges), 10'000'000u);
}

} // namespace
