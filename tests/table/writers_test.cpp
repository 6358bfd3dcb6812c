// The records and CSV forms of a table: the records as the dialogue's results file
// holds them, the CSV values as the geometry computes them, the rows in their order.
#include "table/writers/writers.hpp"

#include "recio/statement.hpp"
#include "solar/record_fields.hpp"
#include "solar/results_layout.hpp"
#include "table/cli/options.hpp"
#include "table/output/output.hpp"
#include "table/output/progress.hpp"
#include "typed.hpp"

#include "scratch.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using table_test::contents;
using table_test::scratch;

// The blank after Rb and the CR LF are part of the expected bytes, since the tests below compare
// whole files.
const std::string header_record = " Tracking latitude day no.  hour  slope  Azimuth  Theta  day "
                                  "length(hours) Zenith angle   Rb \r\n";

std::string table_of(const std::string& line, table::output_format format,
                     const table::column_options& columns = {})
{
    std::vector<std::string> kept;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        kept.push_back(word);
    std::vector<std::string_view> arguments(kept.begin(), kept.end());
    table::request wanted = table::read_command_line(arguments);
    scratch dir;
    {
        table::output out(dir.file("table"));
        table::progress none(table::row_count(wanted.ranges), false, table::progress::clock::now());
        auto writer = format == table::output_format::csv ? table::make_csv_writer(out, columns)
                                                          : table::make_records_writer(out);
        table::write_rows(wanted.ranges, *writer, none);
        out.commit();
    }
    return contents(dir.file("table"));
}

TEST(Records, TheWorkedRecordsOfTheResultsFile)
{
    EXPECT_EQ(table_of("-l 43 -d 44 -t 10.5 --tilt 45 --azimuth 15", table::output_format::records),
              header_record + "  fix      43.00     44.    10.5   45.0    15.0    35.2      10     "
                              "          60.6       1.66\r\n");
    EXPECT_EQ(table_of("-l 40 -d 172 -t 9 -c ns --tilt 45", table::output_format::records),
              header_record + "  ns       40.00    172.     9.0     .0      .0     6.4      14     "
                              "          41.2       1.32\r\n");
    EXPECT_EQ(table_of("-l -34 -d 355 -t 15 -c ew", table::output_format::records),
              header_record + "  ew       *****    355.    15.0     .0      .0    40.4      14     "
                              "          40.5       1.00\r\n");
}

TEST(Records, AStatementLongerThanTheUnitBufferComesBackWhole)
{
    // 1100 characters are more than a file unit's 1024-byte buffer holds.
    std::string long_text(1100, 'a');
    EXPECT_EQ(recio::format_record("(A)", {std::string_view(long_text)}), long_text + "\r\n");
    EXPECT_EQ(recio::format_record("('x',/,'y')", {}), "x\r\ny\r\n");
    EXPECT_EQ(recio::format_record("(I3)", {std::int32_t{13}}), " 13\r\n");
}

std::vector<std::string> fields_of(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    if (!line.empty() && line.back() == ',')
        fields.push_back(""); // an empty last field (the id of a row of no --sites)
    return fields;
}

float real(const std::string& text)
{
    // Stays 0 when nothing parses. The expectation below also fails on leftover characters, so
    // "9x" is not accepted as 9.
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// Compares bit patterns, so neighbouring floats differ and so do 0 and -0, which == would call
// equal.
void expect_same(const std::string& text, float value, const char* column)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(real(text)), std::bit_cast<std::uint32_t>(value))
        << column << ": " << text << " for " << value;
}

TEST(Csv, EachValueIsTheStoredValueTheRecordIsEditedFrom)
{
    // Every column, those a table shows by default and the others.
    std::string csv = table_of("-l -33.5 --days 80:172:46 --times 6:18:1.5 -c all --tilt 30 "
                               "--azimuth -15.5",
                               table::output_format::csv, {table::all_columns(), false, {}, true});
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    // One field a column, each the name of the column in that place.
    std::vector<std::string> names = fields_of(line);
    ASSERT_EQ(names.size(), table::column_names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(table::column_named(names[i]), static_cast<table::column>(i)) << names[i];
    // The first release's twelve columns come first, unchanged.
    EXPECT_EQ(line.rfind("code,latitude,day,time,tilt,azimuth,declination,sunset_hour_angle,"
                         "incidence,zenith,rb,day_length,",
                         0),
              0u);
    int rows = 0;
    for (const char* code : {"ns", "ew", "fix"}) {
        for (const char* day : {"80", "126", "172"}) {
            for (const char* time : {"6", "7.5", "9", "10.5", "12", "13.5", "15", "16.5", "18"}) {
                ASSERT_TRUE(std::getline(lines, line));
                SCOPED_TRACE(line);
                ++rows;
                solar::tracking tracking = solar::classify_code(code);
                bool fixed = tracking == solar::tracking::fix;
                solar::input_set input{
                    tracking,   -33.5f, typed(day), fixed ? 30.0f : 0.0f, fixed ? -15.5f : 0.0f,
                    typed(time)};
                solar::results r = solar::compute(input);
                auto f = fields_of(line);
                // The timestamp, the events' clock texts, polar and the trackers' columns are
                // empty, the shade 0.
                ASSERT_EQ(f.size(), table::column_names.size());
                EXPECT_EQ(f[0], code);
                expect_same(f[1], -33.5f, "latitude");
                expect_same(f[2], input.day_number, "day");
                expect_same(f[3], input.solar_time, "time");
                expect_same(f[4], solar::display_degrees(r.slope, r.deg_to_rad), "tilt");
                expect_same(f[5], solar::display_degrees(r.surface_azimuth, r.deg_to_rad),
                            "azimuth");
                expect_same(f[6], solar::display_degrees(r.declination, r.deg_to_rad),
                            "declination");
                expect_same(f[7], r.sunset_hour_angle, "sunset_hour_angle");
                expect_same(f[8], solar::display_degrees(r.incidence_angle, r.deg_to_rad),
                            "incidence");
                expect_same(f[9], solar::display_degrees(r.zenith_angle, r.deg_to_rad), "zenith");
                expect_same(f[10], r.rb_ratio, "rb");
                EXPECT_EQ(f[11], std::to_string(r.day_length));
                // No date and no clock here; the solar time is the record's time.
                EXPECT_EQ(f[12], "");
                EXPECT_EQ(f[13], "");
                EXPECT_EQ(f[14], f[3]);
                EXPECT_EQ(f[21],
                          solar::display_degrees(r.zenith_angle, r.deg_to_rad) < 90.0f ? "1" : "0");
                EXPECT_EQ(f[23], ""); // no timestamp without a clock
                // A fixed surface shows its own tilt and azimuth; ns and ew none, nor a rotation.
                auto at = [&](table::column c) { return f[static_cast<std::size_t>(c)]; };
                // No weather file: its values and the irradiance are empty.
                for (auto c = static_cast<std::size_t>(table::column::position_time);
                     c <= static_cast<std::size_t>(table::column::poa_horizon); ++c)
                    EXPECT_EQ(f[c], "") << table::column_names[c];
                EXPECT_EQ(at(table::column::tracker_theta), "");
                EXPECT_EQ(at(table::column::surface_tilt), fixed ? f[4] : "");
                EXPECT_EQ(at(table::column::surface_azimuth), fixed ? f[5] : "");
                EXPECT_EQ(at(table::column::decomposed), ""); // no weather, nothing decomposed
                EXPECT_EQ(at(table::column::shaded), "0");    // no horizon, no shade
            }
        }
    }
    EXPECT_EQ(rows, 81);
    EXPECT_FALSE(std::getline(lines, line)) << "more rows than asked for: " << line;
    // The tilt is the record's display value: 30 comes back a hair below 30.
    EXPECT_NE(csv.find("\nfix,-33.5,80,6,29.999998,"), std::string::npos);
}

// The rows of `source` in `format`, without the header line of CSV and records.
std::string lines_of(const table::source_table& source, table::output_format format)
{
    scratch dir;
    {
        table::output out(dir.file("table"));
        table::progress none(source.rows.size(), false, table::progress::clock::now());
        std::unique_ptr<table::row_writer> writer =
            format == table::output_format::csv    ? table::make_csv_writer(out)
            : format == table::output_format::json ? table::make_json_writer(out)
                                                   : table::make_records_writer(out);
        table::write_rows(source, *writer, none);
        out.commit();
    }
    std::string text = contents(dir.file("table"));
    return format == table::output_format::json ? text : text.substr(text.find('\n') + 1);
}

// A writer makes the texts of a day's values once, at its first row: each row must come
// out as it does alone, also where the next row has the same input set but another
// day (a clock of another site, another date).
TEST(Writers, EachRowOfADayIsWrittenAsItIsAlone)
{
    auto row = [](solar::tracking code, float time, double longitude, double offset,
                  std::int32_t serial) {
        table::row_source r;
        r.code = code;
        r.latitude = 43.0f;
        r.day = 172.0f;
        r.tilt = code == solar::tracking::fix ? 30.0f : 0.0f;
        r.time = time;
        r.clock = true;
        r.longitude = longitude;
        r.utc_offset = offset;
        r.dated = serial != 0;
        r.date_serial = serial;
        return r;
    };
    table::source_table all;
    all.rows = {
        row(solar::tracking::fix, 12, -79, -5, 0),   row(solar::tracking::fix, 12, 10, 1, 0),
        row(solar::tracking::fix, 13, 10, 1, 0),     row(solar::tracking::fix, 13, 10, 1, 19895),
        row(solar::tracking::fix, 13, 10, 1, 20260), row(solar::tracking::ns, 13, 10, 1, 20260),
        row(solar::tracking::ns, 14.5, 10, 1, 20260)};
    for (auto format :
         {table::output_format::csv, table::output_format::json, table::output_format::records}) {
        std::string alone;
        for (const table::row_source& r : all.rows) {
            table::source_table one;
            one.rows = {r};
            alone += lines_of(one, format);
        }
        EXPECT_EQ(lines_of(all, format), alone) << static_cast<int>(format);
    }
}

} // namespace
