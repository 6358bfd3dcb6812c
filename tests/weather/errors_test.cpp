// Every fault of a weather file stops the reading with one message: the file's name,
// the line, and what was expected there.
#include "weather/reading.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using weather_test::error_of;
using weather_test::first_lines;
using weather_test::fixture;
using weather_test::replaced;

// One altered file and the complaint it must bring. The message is compared whole, so any change
// of wording in the reader has to be made here too.
struct error_case {
    // The contents of the file, not its path.
    std::string text;
    // Begins with "f:" because the tests hand "f" to error_of as the file's name.
    std::string message;
};

TEST(WeatherErrors, HeaderFaultsNameTheirLine)
{
    std::string epw = fixture("pvgis-two-days.epw");
    std::string tmy3 = fixture("sand-point-two-days.csv");
    std::string tmy2 = fixture("sand-point-two-days.tmy2");
    std::string nsrdb = fixture("nsrdb-psm4-one-day.csv");
    const error_case cases[] = {
        {"", "f:1: expected an EPW, TMY3, TMY2 or NSRDB PSM3/PSM4 header, found an empty file"},
        {"station,name\nDate,Time\n",
         "f:1: expected an EPW, TMY3, TMY2 or NSRDB PSM3/PSM4 header, found \"station,name\""},
        {replaced(epw, "45.000000,", "95.0,"),
         "f:1: expected a latitude from -90 to 90 degrees, found \"95.0\""},
        {replaced(epw, "8.000000,1,", "8.000000,15,"),
         "f:1: expected a time zone from -12 to 14 hours, found \"15\""},
        {replaced(epw, "COMMENTS 2,", "COMMENT 2,"),
         "f:7: expected the EPW header line COMMENTS 2, found \"COMMENT 2,Irradiance Tim...\""},
        {first_lines(epw, 5),
         "f:6: expected the EPW header line COMMENTS 1, found the end of the file"},
        {replaced(tmy3, "-160.517", "-190.5"),
         "f:1: expected a longitude from -180 to 180 degrees, found \"-190.5\""},
        {replaced(tmy3, "Time (HH:MM)", "Hour"),
         "f:2: expected the TMY3 columns Time (HH:MM) and GHI (W/m^2)"},
        {replaced(tmy2, " -9 N 55 19", " -9 N 95 19"),
         "f:1: expected a latitude of N|S, degrees 0 to 90 and minutes, found \"N 95 19\""},
        {replaced(nsrdb, "-108.54,-7,", "-108.54,-13,"),
         "f:2: expected a Time Zone from -12 to 14 hours, found \"-13\""},
        {replaced(nsrdb, "Year,Month,Day,Hour,", "Year,Month,Date,Hour,"),
         "f:3: expected the NSRDB columns Year, Month, Day, Hour and GHI"},
    };
    // EXPECT rather than ASSERT, so that one failing case does not hide those after it.
    for (const error_case& c : cases)
        EXPECT_EQ(error_of(c.text, "f"), c.message);
}

TEST(WeatherErrors, RecordFaultsNameTheirLine)
{
    std::string epw = fixture("pvgis-two-days.epw");
    std::string tmy3 = fixture("sand-point-two-days.csv");
    std::string tmy2 = fixture("sand-point-two-days.tmy2");
    std::string nsrdb = fixture("nsrdb-psm4-one-day.csv");
    std::string typical_names = "703165,\"SAND POINT\",AK,-9.0,55.317,-160.517,7\n"
                                "Date (MM/DD/YYYY),Time (HH:MM),GHI (W/m^2)\n";
    // Each edit shifts one thing by a known amount: dropping ",99800.00" takes a record from 35
    // fields to 34, and cutting "03" from the TMY2 stamp takes its line from 142 characters to
    // 140. Moving the second NSRDB record from 0:30 to 0:45 makes a step of 45 minutes, which does
    // not divide 60.
    const error_case cases[] = {
        {replaced(epw, ",99800.00,", ","), "f:10: expected 35 fields, found 34"},
        {replaced(epw, ",149.00,", ",1a9,"), "f:18: expected a number for GHI, found \"1a9\""},
        {replaced(epw, "2018,1,1,2,0,", "2018,1,1,1,0,"),
         "f:10: expected a timestamp after the one before (month, day and time, in a typical "
         "year), found it repeated"},
        {replaced(epw, "2018,1,1,2,0,", "2018,1,1,25,0,"),
         "f:10: expected an hour from 1 to 24, found \"25\""},
        {replaced(epw, "2018,1,1,2,0,", "2018,2,30,2,0,"),
         "f:10: expected a day from 1 to 29 in month 2, found 30"},
        {replaced(tmy3, "01/01/1997,03:00", "01/01/1997,01:30"),
         "f:5: expected a timestamp after the one before (month, day and time, in a typical "
         "year), found one earlier"},
        {typical_names + "03/01/1990,01:00,5\n03/01/1985,01:00,5\n",
         "f:4: expected a timestamp after the one before (month, day and time, in a typical "
         "year), found it repeated"},
        {replaced(tmy3, "01/01/1997,03:00", "01/01/1997,3"),
         "f:5: expected a time as HH:MM, found \"3\""},
        {replaced(tmy2, " 97010103   0   0   0", " 97010103   0   0  x0"),
         "f:4: expected a whole number for GHI in columns 18-21, found \"  x0\""},
        {replaced(tmy2, " 97010103", " 970101"), "f:4: expected a TMY2 data line of 142 "
                                                 "characters, found 140"},
        {replaced(nsrdb, "2023,1,1,1,0,", "2023,1,1,0,0,"),
         "f:6: expected a timestamp after the one before, found one earlier"},
        {replaced(nsrdb, "2023,1,1,0,30,", "2023,1,1,0,45,"),
         "f:5: expected a step between the first two records that divides the hour, found 45 "
         "minutes"},
        {replaced(nsrdb, ",780,", ",\"780,"), "f:4: expected a closing quote"},
        {replaced(nsrdb, "2023,1,1,1,0,", "\n2023,1,1,1,0,"),
         "f:6: expected a record, found an empty line"},
    };
    for (const error_case& c : cases)
        EXPECT_EQ(error_of(c.text, "f"), c.message);
}

// A record too short is told so, whichever of the fields it has is wrong too: the count
// comes before the values, as the fields are read.
TEST(WeatherErrors, AShortRecordIsToldBeforeItsValues)
{
    std::string epw = fixture("pvgis-two-days.epw");
    std::string tmy3 = fixture("sand-point-two-days.csv");
    std::string nsrdb = fixture("nsrdb-psm4-one-day.csv");
    // Gives the line of that number, counted from 1, with its line end. The text must have that
    // many lines, each one ended.
    auto record_line = [](const std::string& text, int number) {
        std::size_t start = 0;
        for (int line = 1; line < number; ++line)
            start = text.find('\n', start) + 1;
        // The added 1 keeps the line end, which is why the replacement texts below bring their
        // own.
        return text.substr(start, text.find('\n', start) - start + 1);
    };
    // The short records also hold bad values, such as month 13, 30 February or an "x", yet the
    // message must speak of the number of fields alone.
    const error_case cases[] = {
        {replaced(epw, record_line(epw, 10), "2018,13,1,2,0\n"),
         "f:10: expected 35 fields, found 5"},
        {replaced(epw, record_line(epw, 10), "2018,2,30,2,0,x,7\n"),
         "f:10: expected 35 fields, found 7"},
        {replaced(tmy3, record_line(tmy3, 4), "01/01/1997,3\n"),
         "f:4: expected 68 fields, found 2"},
        {replaced(nsrdb, record_line(nsrdb, 4), "2023,1,1,0,0,x\n"),
         "f:4: expected 28 fields, found 6"},
    };
    for (const error_case& c : cases)
        EXPECT_EQ(error_of(c.text, "f"), c.message);
}

// A last line cut short: without its line end, or with too few fields.
TEST(WeatherErrors, TruncatedLastLines)
{
    for (const char* file : {"pvgis-two-days.epw", "sand-point-two-days.csv",
                             "sand-point-two-days.tmy2", "nsrdb-psm4-one-day.csv"}) {
        SCOPED_TRACE(file);
        std::string text = fixture(file);
        // Every line is ended, the last included, so the count of line ends is also the number of
        // the last line. It has to be taken before the final one is removed.
        std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        std::string last = std::to_string(lines);
        text.pop_back();
        EXPECT_EQ(error_of(text, "f"),
                  "f:" + last + ": expected a line end at the end of the file");
        // With the final line end gone, the last one left is that of the line before, so this is
        // where the last line starts.
        std::size_t start = text.rfind('\n') + 1;
        // Half of the last line is kept and ended properly, so that the missing fields or
        // characters are the fault and not the line end.
        std::string cut = text.substr(0, start + (text.size() - start) / 2) + "\n";
        std::string message = error_of(cut, "f");
        // Only the opening is compared, since what is expected differs by format. The length is 2
        // for "f:", the digits of the line number and 11 for ": expected ", so 15 for a two-digit
        // line.
        EXPECT_EQ(message.substr(0, 2 + last.size() + 11), "f:" + last + ": expected ");
        EXPECT_NE(message.find("found"), std::string::npos) << message;
    }
}

// A line may be long, not endless: the buffer stays bounded.
TEST(WeatherErrors, EndlessLineIsRefused)
{
    // A line of exactly the limit is still read, and fails only as an unknown header; one byte
    // more is refused for its length.
    std::string longest = std::string(weather::longest_line, 'x') + "\n";
    EXPECT_EQ(error_of(std::string(weather::longest_line + 1, 'x') + "\n", "f"),
              "f:1: expected a line of at most 65536 bytes");
    EXPECT_EQ(error_of(longest, "f").substr(0, 50),
              "f:1: expected an EPW, TMY3, TMY2 or NSRDB PSM3/PSM");

    // This device gives zero bytes without a line end or an end of file, so the reading returns
    // only if the reader itself stops at the limit.
    int fd = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(fd, 0);
    weather::descriptor_source zeros(fd);
    // Stays empty if nothing is thrown, and the comparison at the end then fails.
    std::string message;
    try {
        weather_test::read_whole(zeros, "/dev/zero");
    } catch (const weather::read_error& error) {
        message = error.what();
    }
    ::close(fd);
    EXPECT_EQ(message, "/dev/zero:1: expected a line of at most 65536 bytes");
}

} // namespace
