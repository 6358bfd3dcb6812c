// Input sets from CSV: what is accepted, each refusal as NAME:LINE: column: why,
// and what a chart asks of its rows.
#include "table/csv_input.hpp"

#include "table/errors.hpp"

#include "support/terminal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

const std::string header = "code,latitude,day,time,tilt,azimuth\n";

table::csv_sets read(const std::string& bytes, bool chart = false)
{
    int fd = support::file_holding(bytes);
    EXPECT_GE(fd, 0);
    struct closer {
        int fd;
        ~closer() { close(fd); }
    } closing{fd};
    return table::read_csv_sets(fd, {"sets.csv", chart});
}

std::string refusal(const std::string& bytes, bool chart = false)
{
    try {
        read(bytes, chart);
    } catch (const table::usage_error& error) {
        return error.message;
    }
    return "(accepted)";
}

TEST(csv_input, sets_in_order_with_tilt_and_azimuth_for_fix_only)
{
    auto sets = read(header + "fix,43,44,10.5,45,15\n"
                              "ns,40,172,9,,\n"
                              "ew,-34,355,15,30,-20\n");
    ASSERT_EQ(sets.rows.size(), 3u);
    const solar::input_set& fixed = sets.rows[0];
    EXPECT_EQ(fixed.code, solar::tracking::fix);
    EXPECT_EQ(fixed.latitude, 43.0f);
    EXPECT_EQ(fixed.day_number, 44.0f);
    EXPECT_EQ(fixed.solar_time, 10.5f);
    EXPECT_EQ(fixed.slope_degrees, 45.0f);
    EXPECT_EQ(fixed.azimuth_degrees, 15.0f);
    EXPECT_EQ(sets.rows[1].code, solar::tracking::ns);
    EXPECT_EQ(sets.rows[1].slope_degrees, 0.0f);
    // As in the dialogue, a tracking surface's tilt and azimuth are 0 whatever is given.
    EXPECT_EQ(sets.rows[2].latitude, -34.0f);
    EXPECT_EQ(sets.rows[2].slope_degrees, 0.0f);
    EXPECT_EQ(sets.rows[2].azimuth_degrees, 0.0f);
}

TEST(csv_input, line_ends_quotes_and_the_end_of_the_file)
{
    const std::string same[] = {
        header + "fix,43,44,10.5,45,15\nns,40,172,9,,\n",
        "code,latitude,day,time,tilt,azimuth\r\nfix,43,44,10.5,45,15\r\nns,40,172,9,,\r\n",
        header + "fix,43,44,10.5,45,15\nns,40,172,9,,",
        header + "fix,43,44,10.5,45,15\nns,40,172,9,,\n\n\r\n\n",
        "\"code\",latitude,day,time,tilt,\"azimuth\"\n\"fix\",\"43\",44,\"10.5\",45,15\n"
        "ns,40,172,9,\"\",\"\"\r\n",
    };
    for (const auto& bytes : same) {
        auto sets = read(bytes);
        ASSERT_EQ(sets.rows.size(), 2u) << bytes;
        EXPECT_EQ(sets.rows[0].solar_time, 10.5f);
        EXPECT_EQ(sets.rows[1].day_number, 172.0f);
    }
    EXPECT_TRUE(read(header).rows.empty());
}

TEST(csv_input, refusals_name_the_line_and_the_column)
{
    struct refused {
        std::string bytes;
        const char* message;
    };
    const refused cases[] = {
        {"", "sets.csv: no header line (code,latitude,day,time,tilt,azimuth)"},
        {"\n\n", "sets.csv: no header line (code,latitude,day,time,tilt,azimuth)"},
        {"code,latitude,day,time,tilt\n",
         "sets.csv:1: the header line is not code,latitude,day,time,tilt,azimuth"},
        {"Code,latitude,day,time,tilt,azimuth\n",
         "sets.csv:1: the header line is not code,latitude,day,time,tilt,azimuth"},
        {"\n" + header, "sets.csv:1: an empty line"},
        {header + "fix,43,44,10.5,45\n",
         "sets.csv:2: 5 fields, not 6 (code,latitude,day,time,tilt,azimuth)"},
        {header + "fix,43,44,10.5,45,15,\n",
         "sets.csv:2: 7 fields, not 6 (code,latitude,day,time,tilt,azimuth)"},
        {header + "ns,1,1,1,,\n\nns,1,1,1,,\n", "sets.csv:3: an empty line"},
        {header + "NS,1,1,1,,\n", "sets.csv:2: code: 'NS' is not ns, ew or fix"},
        {header + " ns,1,1,1,,\n", "sets.csv:2: code: ' ns' is not ns, ew or fix"},
        {header + "ns,1,1,1,,\nns,95,1,1,,\n",
         "sets.csv:3: latitude: '95' is out of range (-90 to 90)"},
        {header + "ns,1,1d2,1,,\n", "sets.csv:2: day: '1d2' is not a number"},
        {header + "ns,1,1, 1,,\n", "sets.csv:2: time: ' 1' is not a number"},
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
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.bytes), c.message) << c.bytes;
}

TEST(csv_input, a_chart_has_one_site_one_surface_and_one_varying_input)
{
    auto over_time = read(header + "fix,43,44,6,45,15\nfix,43,44,18,45,15\nns,43,44,12,,\n", true);
    EXPECT_TRUE(over_time.course.over_time);
    EXPECT_EQ(over_time.course.x_low, 6.0f);
    EXPECT_EQ(over_time.course.x_high, 18.0f);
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
    EXPECT_EQ(refusal(header + "ns,43,1,1,,\new,43,1,1,,\n", true),
              "sets.csv: the chart needs exactly one of the day and the time to vary");
    // The same rows are fine as a table.
    EXPECT_EQ(read(header + "ns,43,1,1,,\nns,40,2,2,,\n").rows.size(), 2u);
}

} // namespace
