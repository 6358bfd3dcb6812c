// Each format read from a fixture of its own: the site from the header, the records'
// labels, intervals and values as the file writes them, and the quirks each format's
// writers have.
#include "weather/reading.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using weather::file_format;
using weather::label_position;
using weather_test::error_of;
using weather_test::fixture;
using weather_test::read_text;
using weather_test::replaced;

std::string label_of(const weather::record& r)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", r.year, r.month, r.day, r.hour,
                  r.minute);
    return text;
}

std::string value_text(const std::optional<double>& value)
{
    return value ? std::to_string(*value) : "missing";
}

// Each fixture read whole: the header's site and the values of one record as its line
// writes them.
struct fixture_case {
    const char* file;
    file_format format;
    const char* name;
    double latitude, longitude, utc_offset, elevation;
    std::size_t records;
    int interval;
    label_position position;
    bool typical;
    std::size_t index; // of the record checked below
    const char* label;
    std::optional<double> ghi, dni, dhi, albedo, temp_air, pressure;
};

TEST(WeatherFormats, EachFixtureGivesItsHeaderAndRecordsAsWritten)
{
    const fixture_case cases[] = {
        // Line 18: 2018,1,1,10,0 ... 3.23 (dry bulb), 99600.00 Pa, GHI 149, DNI 125.30,
        // DHI 117, albedo 999 (missing).
        {"pvgis-two-days.epw", file_format::epw, "unknown", 45, 8, 1, 250, 48, 60,
         label_position::end, true, 9, "2018-01-01 10:00", 149, 125.30, 117, std::nullopt, 3.23,
         996.0},
        // Line 15: 01/01/1997,13:00, GHI 49, DNI 0, DHI 49, dry bulb 5.0, 1012 mbar, Alb 0.240.
        {"sand-point-two-days.csv", file_format::tmy3, "SAND POINT", 55.317, -160.517, -9, 7, 48,
         60, label_position::end, true, 12, "1997-01-01 13:00", 49, 0, 49, 0.240, 5.0, 1012},
        // The same hour in TMY2's columns: N 55 19, W 160 31; dry bulb in tenths.
        {"sand-point-two-days.tmy2", file_format::tmy2, "SAND POINT", 55 + 19 / 60.0,
         -(160 + 31 / 60.0), -9, 7, 48, 60, label_position::end, true, 12, "1997-01-01 13:00", 49,
         0, 49, std::nullopt, 5.0, 1012},
        // Line 20: 2023,1,1,8,0, Temperature -0.5, GHI 13, DNI 0, DHI 13, albedo 0.65, 780 mbar.
        {"nsrdb-psm4-one-day.csv", file_format::nsrdb, "401182", 40.53, -108.54, -7, 2168, 48, 30,
         label_position::start, false, 16, "2023-01-01 08:00", 13, 0, 13, 0.65, -0.5, 780},
    };
    for (const fixture_case& c : cases) {
        SCOPED_TRACE(c.file);
        weather_test::whole_file whole = read_text(fixture(c.file), c.file);
        EXPECT_EQ(whole.format, c.format);
        EXPECT_EQ(whole.site.name, c.name);
        EXPECT_NEAR(whole.site.latitude.value_or(NAN), c.latitude, 1e-12);
        EXPECT_NEAR(whole.site.longitude.value_or(NAN), c.longitude, 1e-12);
        EXPECT_EQ(whole.site.utc_offset, c.utc_offset);
        EXPECT_EQ(whole.site.elevation, c.elevation);
        EXPECT_FALSE(whole.ghi_only);
        ASSERT_EQ(whole.records.size(), c.records);
        const weather::record& r = whole.records[c.index];
        EXPECT_EQ(label_of(r), c.label);
        EXPECT_EQ(r.utc_offset, c.utc_offset);
        EXPECT_EQ(r.interval_minutes, c.interval);
        EXPECT_EQ(r.label, c.position);
        EXPECT_EQ(r.typical_year, c.typical);
        EXPECT_EQ(value_text(r.ghi), value_text(c.ghi));
        EXPECT_EQ(value_text(r.dni), value_text(c.dni));
        EXPECT_EQ(value_text(r.dhi), value_text(c.dhi));
        EXPECT_EQ(value_text(r.albedo), value_text(c.albedo));
        EXPECT_EQ(value_text(r.temp_air), value_text(c.temp_air));
        EXPECT_EQ(value_text(r.pressure), value_text(c.pressure));
    }
}

// The TMY2 fixture holds the TMY3 fixture's hours in fixed columns: both readers must
// give the same labels and values, hour by hour.
TEST(WeatherFormats, TmyTwoColumnsGiveWhatTmyThreeFieldsGive)
{
    weather_test::whole_file tmy3 = read_text(fixture("sand-point-two-days.csv"));
    weather_test::whole_file tmy2 = read_text(fixture("sand-point-two-days.tmy2"));
    ASSERT_EQ(tmy2.records.size(), tmy3.records.size());
    for (std::size_t i = 0; i < tmy3.records.size(); ++i) {
        const weather::record& a = tmy3.records[i];
        const weather::record& b = tmy2.records[i];
        SCOPED_TRACE(label_of(a));
        EXPECT_EQ(label_of(b), label_of(a));
        EXPECT_EQ(b.ghi, a.ghi);
        EXPECT_EQ(b.dni, a.dni);
        EXPECT_EQ(b.dhi, a.dhi);
        EXPECT_NEAR(b.temp_air.value_or(NAN), a.temp_air.value_or(NAN), 1e-9);
        EXPECT_EQ(b.pressure, a.pressure);
    }
}

// Hourly EPW records end at their label: hour 1 minute 60 or 0 is 01:00, hour 24 is
// 24:00 of that date. Sub-hourly files count their minutes within the hour.
TEST(WeatherFormats, EpwHourAndMinuteMakeTheIntervalsEnd)
{
    std::string epw = fixture("pvgis-two-days.epw");
    std::string sixty = replaced(epw, "2018,1,1,1,0,", "2018,1,1,1,60,");
    weather_test::whole_file whole = read_text(sixty);
    EXPECT_EQ(label_of(whole.records[0]), "2018-01-01 01:00");
    EXPECT_EQ(label_of(whole.records[23]), "2018-01-01 24:00");
    EXPECT_EQ(label_of(whole.records[24]), "2018-01-02 01:00");

    std::string header = weather_test::first_lines(epw, 8);
    std::string quarters = replaced(header, "DATA PERIODS,1,1,", "DATA PERIODS,1,4,");
    std::string record =
        "B8,2.0,1.0,90,99000,0,0,0,10,20,30,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0.2,0,0\n";
    for (const char* time : {"1,15,", "1,30,", "1,45,", "1,60,", "2,15,"})
        quarters += std::string("2018,1,1,") + time + record;
    whole = read_text(quarters);
    ASSERT_EQ(whole.records.size(), 5u);
    EXPECT_EQ(label_of(whole.records[0]), "2018-01-01 00:15");
    EXPECT_EQ(label_of(whole.records[3]), "2018-01-01 01:00");
    EXPECT_EQ(label_of(whole.records[4]), "2018-01-01 01:15");
    EXPECT_EQ(whole.records[0].interval_minutes, 15);
    EXPECT_EQ(whole.records[0].albedo, 0.2);
    EXPECT_EQ(whole.records[0].pressure, 990);
}

TEST(WeatherFormats, EpwHeaderSpellingsAndFractionalZonesAreRead)
{
    std::string epw = fixture("pvgis-two-days.epw");
    std::string savings = replaced(epw, "HOLIDAYS/DAYLIGHT SAVING,", "HOLIDAYS/DAYLIGHT SAVINGS,");
    EXPECT_EQ(read_text(savings).records.size(), 48u);
    std::string india = replaced(epw, "45.000000,8.000000,1,250", "28.58,77.2,5.5,216");
    weather_test::whole_file whole = read_text(india);
    EXPECT_EQ(whole.site.utc_offset, 5.5);
    EXPECT_EQ(whole.records[0].utc_offset, 5.5);
    std::string nepal = replaced(epw, "45.000000,8.000000,1,250", "27.7,85.3,5.75,1337");
    EXPECT_EQ(read_text(nepal).site.utc_offset, 5.75);
}

// TMY3 writers differ: 24:00 closing a date or 00:00 opening the next (at the year's
// end too, in a typical year), a leap day in a year without one, free text after line 1's seven
// fields, empty fields, -9900 for missing, columns in another order.
TEST(WeatherFormats, TmyThreeMidnightFreeTextAndColumnsByName)
{
    std::string names = "Date (MM/DD/YYYY),Time (HH:MM),DHI (W/m^2),Alb (unitless),"
                        "GHI (W/m^2),DNI (W/m^2),Pressure (mbar),Dry-bulb (C)\n";
    std::string text = "703165,\"SAND POINT\",AK,-9.0,55.317,-160.517,7,from another provider\n" +
                       names +
                       "02/29/1997,01:00,0,0.2,0,0,1012,-3.5\n"
                       "12/30/1998,23:00,10,0.2,20,30,1012,-3.5\n"
                       "12/31/1998,00:00,-9900,,21,,1013,\n"
                       "12/31/1998,23:00,11,0.3,22,-9900,1011,-4.0\n"
                       "01/01/1998,00:00,12,0.3,23,33,1010,-4.5\n";
    weather_test::whole_file whole = read_text(text);
    ASSERT_EQ(whole.records.size(), 5u);
    // A typical year's leap day stands as written, whatever its year.
    EXPECT_EQ(label_of(whole.records[0]), "1997-02-29 01:00");
    whole.records.erase(whole.records.begin());
    EXPECT_EQ(label_of(whole.records[1]), "1998-12-31 00:00");
    EXPECT_EQ(label_of(whole.records[3]), "1998-01-01 00:00");
    const weather::record& first = whole.records[0];
    EXPECT_EQ(first.dhi, 10);
    EXPECT_EQ(first.albedo, 0.2);
    EXPECT_EQ(first.ghi, 20);
    EXPECT_EQ(first.dni, 30);
    EXPECT_EQ(first.pressure, 1012);
    EXPECT_EQ(first.temp_air, -3.5);
    const weather::record& gaps = whole.records[1];
    EXPECT_FALSE(gaps.dhi);
    EXPECT_FALSE(gaps.albedo);
    EXPECT_FALSE(gaps.dni);
    EXPECT_FALSE(gaps.temp_air);
    EXPECT_EQ(gaps.ghi, 21);
    EXPECT_FALSE(whole.records[2].dni);
}

TEST(WeatherFormats, TmyTwoHemispheresAndMissingValues)
{
    std::string tmy2 = fixture("sand-point-two-days.tmy2");
    std::string south = replaced(tmy2, "N 55 19 W 160 31", "S 33 52 E 151 12");
    weather_test::whole_file whole = read_text(south);
    EXPECT_NEAR(*whole.site.latitude, -(33 + 52 / 60.0), 1e-12);
    EXPECT_NEAR(*whole.site.longitude, 151 + 12 / 60.0, 1e-12);
    // Record 13 (13:00) writes GHI 49 in columns 18-21.
    std::size_t line = tmy2.find("\n 97010113");
    std::string missing = tmy2;
    missing.replace(line + 1 + 17, 4, "9999");
    whole = read_text(missing);
    EXPECT_FALSE(whole.records[12].ghi);
    EXPECT_EQ(whole.records[12].dhi, 49);
}

// NSRDB: columns found by name in any order, quoted fields holding commas, empty
// trailing columns, UTC timestamps of a site whose own zone the header gives, a file
// of GHI alone.
TEST(WeatherFormats, NsrdbQuotedFieldsTrailingColumnsAndUtcStamps)
{
    std::string text =
        "Source,Location ID,City,State,Country,Latitude,Longitude,Time Zone,Elevation,"
        "Local Time Zone,Version,,\n"
        "NSRDB,123,\"Golden, CO\",-,-,39.74,-105.18,0,1829,-7,\"4.0.1, final\",,\n"
        "GHI,Minute,Hour,Day,Month,Year,Temperature,,\n"
        "\"0\",0,14,1,6,2023,12.5,,\n"
        "5,30,14,1,6,2023,,,\n";
    weather_test::whole_file whole = read_text(text);
    EXPECT_EQ(whole.site.name, "Golden, CO");
    EXPECT_EQ(whole.site.utc_offset, 0);
    EXPECT_EQ(whole.site.local_offset, -7);
    EXPECT_TRUE(whole.ghi_only);
    ASSERT_EQ(whole.records.size(), 2u);
    EXPECT_EQ(label_of(whole.records[1]), "2023-06-01 14:30");
    EXPECT_EQ(whole.records[0].utc_offset, 0);
    EXPECT_EQ(whole.records[0].ghi, 0);
    EXPECT_EQ(whole.records[1].ghi, 5);
    EXPECT_EQ(whole.records[0].temp_air, 12.5);
    EXPECT_FALSE(whole.records[1].temp_air);
    EXPECT_FALSE(whole.records[1].dni);
    EXPECT_EQ(whole.records[1].interval_minutes, 30);
}

// The step between records sets the interval; a typical year stamps each hour's
// middle, HH:30, and takes its months from different years.
TEST(WeatherFormats, NsrdbStepsAndTypicalYears)
{
    struct step_case {
        const char* minutes[3];
        int interval;
        label_position label;
        bool typical;
    };
    const step_case cases[] = {
        {{"0,0", "0,5", "0,10"}, 5, label_position::start, false},
        {{"0,0", "0,15", "0,30"}, 15, label_position::start, false},
        {{"0,0", "1,0", "2,0"}, 60, label_position::start, false},
        {{"0,30", "1,30", "2,30"}, 60, label_position::middle, true},
    };
    for (const step_case& c : cases) {
        std::string text = "Year,Month,Day,Hour,Minute,GHI,DNI,DHI\n";
        for (const char* time : c.minutes)
            text += std::string("2019,1,1,") + time + ",1,2,3\n";
        SCOPED_TRACE(text);
        weather_test::whole_file whole = read_text(text);
        ASSERT_EQ(whole.records.size(), 3u);
        for (const weather::record& r : whole.records) {
            EXPECT_EQ(r.interval_minutes, c.interval);
            EXPECT_EQ(r.label, c.label);
            EXPECT_EQ(r.typical_year, c.typical);
        }
        // A file naming no site leaves it to the command line.
        EXPECT_FALSE(whole.site.latitude);
        EXPECT_FALSE(whole.site.utc_offset);
    }
    // A typical year's February may come from a year before its January: the order is
    // judged on month, day and time alone.
    std::string typical = "Year,Month,Day,Hour,Minute,GHI\n"
                          "2012,1,31,22,30,0\n2012,1,31,23,30,0\n2005,2,1,0,30,0\n";
    EXPECT_EQ(read_text(typical).records.size(), 3u);
}

// Line ends and a byte-order mark change nothing, in any of the formats.
TEST(WeatherFormats, CrLfAndByteOrderMarkReadAsPlainLines)
{
    for (const char* file : {"pvgis-two-days.epw", "sand-point-two-days.csv",
                             "sand-point-two-days.tmy2", "nsrdb-psm4-one-day.csv"}) {
        SCOPED_TRACE(file);
        std::string plain = fixture(file);
        std::string windows = "\xEF\xBB\xBF";
        for (char c : plain)
            windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
        weather_test::whole_file a = read_text(plain);
        weather_test::whole_file b = read_text(windows);
        EXPECT_EQ(b.format, a.format);
        EXPECT_EQ(b.site.name, a.site.name);
        EXPECT_EQ(b.site.latitude, a.site.latitude);
        ASSERT_EQ(b.records.size(), a.records.size());
        for (std::size_t i = 0; i < a.records.size(); ++i) {
            EXPECT_EQ(label_of(b.records[i]), label_of(a.records[i]));
            EXPECT_EQ(b.records[i].ghi, a.records[i].ghi);
            EXPECT_EQ(b.records[i].pressure, a.records[i].pressure);
        }
    }
}

} // namespace
