// solar-table over weather files: one row per record and surface, the site from the
// header, the sky models' parts, missing values, and what a bad file is told.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set once, before the first test runs. table() starts it directly, and the sweep test also writes
// it into a shell command line.
const std::string program = support::built_program("solar-table");

// The bytes of a weather fixture, whole. Tests change this text in memory and hand it to the
// program as a starting file, so the fixture on disk is not touched. A name that cannot be opened
// gives an empty string and no failure here.
std::string fixture(const std::string& name)
{
    // Binary mode keeps the line endings as they are on disk, which matters where a test compares
    // text or cuts it by byte count.
    std::ifstream in(std::string(WEATHER_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    // Streaming the buffer copies every byte, blanks and newlines included, where reading with >>
    // would skip them.
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs the program once with these arguments and returns its exit status, its two output streams
// and the files it left. Each starting file is a name with its contents, and the tests pass the
// same name to -w, --at or --horizon.
support::run_result table(std::vector<std::string> arguments,
                          std::vector<support::starting_file> files = {})
{
    support::run_options options;
    options.arguments = std::move(arguments);
    options.files = std::move(files);
    return support::run(program, options);
}

// Cuts a line at each separator and keeps empty fields, so "a,,b" gives three. An empty line gives
// no fields. Quotes have no special meaning, so a quoted comma would split its field.
std::vector<std::string> split(const std::string& line, char by = ',')
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, by))
        fields.push_back(field);
    // getline stops without a last empty field: "a,b," would give two fields, and this adds the
    // third. Without it a CSV row whose last column is empty would fail the field count in
    // rows_of.
    if (!line.empty() && line.back() == by)
        fields.emplace_back();
    return fields;
}

// The lines of a text without the empty piece that its final newline leaves. One such piece is
// dropped, so a blank line before it stays, and joined(lines, "\n") + "\n" gives back a text that
// ended in a newline.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines = split(text, '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The reverse of split: the separator goes between the pieces and not after the last, so callers
// that build a file add the final newline themselves.
std::string joined(const std::vector<std::string>& pieces, const std::string& by)
{
    std::string text;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        text += (i ? by : "") + pieces[i];
    return text;
}

using csv_row = std::map<std::string, std::string>;

// The rows of a CSV table by their column names.
std::vector<csv_row> rows_of(const std::string& csv)
{
    std::istringstream lines(csv);
    std::string line;
    // The first line names the columns and each later line becomes a map from those names to its
    // text. An empty table therefore gives no rows, and tests can read a column without knowing
    // its place.
    std::getline(lines, line);
    std::vector<std::string> names = split(line);
    std::vector<csv_row> rows;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields = split(line);
        // A wrong field count is reported, but the row is still kept with as many columns as both
        // lines have. Reading a column it lacks then throws from at(), which also fails the test.
        EXPECT_EQ(fields.size(), names.size()) << line;
        csv_row row;
        for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i)
            row[names[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}

// A column's value as a number. A column that is not in the table throws from at(). An empty field
// is first reported by name, and then stod throws, so call this where a value must be present.
double number(const csv_row& row, const std::string& name)
{
    const std::string& text = row.at(name);
    EXPECT_FALSE(text.empty()) << name;
    return std::stod(text);
}

constexpr double pi = 3.14159265358979323846;
double cosd(double degrees) { return std::cos(degrees * pi / 180.0); }

// What one fixture should give. The expected values are text and are compared with the CSV's own
// characters, so a latitude printed with other digits fails.
struct format_case {
    const char* file;
    // 48 is two days of hours or, for the half-hourly file, one day.
    std::size_t records;
    const char* first_timestamp;
    // An hourly record labelled 01:00 at its end has its middle at 00:30; a half-hourly one
    // labelled 00:00 at its start has it at 00:15.
    const char* first_position; // the middle of the first interval, at night
    const char* latitude;
};

// Each reader's fixture, its site from the header and its own label convention.
const format_case formats[] = {
    {"pvgis-two-days.epw", 48, "2018-01-01T01:00:00+01:00", "2018-01-01T00:30:00+01:00", "45"},
    {"sand-point-two-days.csv", 48, "1997-01-01T01:00:00-09:00", "1997-01-01T00:30:00-09:00",
     "55.317"},
    {"sand-point-two-days.tmy2", 48, "1997-01-01T01:00:00-09:00", "1997-01-01T00:30:00-09:00",
     "55.316666"},
    {"nsrdb-psm4-one-day.csv", 48, "2023-01-01T00:00:00-07:00", "2023-01-01T00:15:00-07:00",
     "40.53"},
};

TEST(TableWeather, EachFormatGivesARowPerRecordAndSurface)
{
    for (const format_case& c : formats) {
        SCOPED_TRACE(c.file);
        // The fixture goes in under its own name, so the program meets the same extension as on
        // disk. "-c all" stands for the three codes checked below.
        auto r = table({"-w", c.file, "-f", "csv", "-c", "all", "--tilt", "30"},
                       {{c.file, fixture(c.file)}});
        ASSERT_EQ(r.exit_status, 0) << support::describe(r);
        // A file with no gaps and with its own irradiance calls for no note, so the error stream
        // must be quite empty.
        EXPECT_EQ(r.err, "");
        std::vector<csv_row> rows = rows_of(r.out);
        // 48 records on three surfaces make 144 rows. This has to stop the test on failure,
        // because the rows are indexed below.
        ASSERT_EQ(rows.size(), 3 * c.records);
        // Record after record, each on every code in turn.
        EXPECT_EQ(rows[0].at("code"), "ns");
        EXPECT_EQ(rows[1].at("code"), "ew");
        EXPECT_EQ(rows[2].at("code"), "fix");
        EXPECT_EQ(rows[0].at("timestamp"), c.first_timestamp);
        EXPECT_EQ(rows[2].at("timestamp"), c.first_timestamp);
        EXPECT_EQ(rows[0].at("position_time"), c.first_position);
        EXPECT_EQ(rows[0].at("latitude"), c.latitude);
        // Row 3 is the second record on its first code, so its label must have moved on.
        EXPECT_NE(rows[3].at("timestamp"), c.first_timestamp);
    }
}

// Hour 24 (or 00:00 of the next date) ends its day; a leap day in a typical year is
// read as it stands.
TEST(TableWeather, TheLastHourOfADayAndALeapDay)
{
    const char* tmy3 = "sand-point-two-days.csv";
    // Without -c there is one row per record, so row 23 is the 24th record, the last hour of the
    // first day.
    auto r = table({"-w", tmy3, "-f", "csv", "--columns", "timestamp,position_time"},
                   {{tmy3, fixture(tmy3)}});
    std::vector<csv_row> rows = rows_of(r.out);
    ASSERT_GE(rows.size(), 25u);
    // The label falls on the next date while the middle of the hour, 23:30, still lies in the day
    // it ends.
    EXPECT_EQ(rows[23].at("timestamp"), "1997-01-02T00:00:00-09:00");
    EXPECT_EQ(rows[23].at("position_time"), "1997-01-01T23:30:00-09:00");

    std::vector<std::string> lines = lines_of(fixture("pvgis-two-days.epw"));
    for (std::size_t i = 8; i < lines.size(); ++i) {
        std::vector<std::string> fields = split(lines[i]);
        fields[0] = "1997"; // a year without a leap day
        fields[1] = "2";
        fields[2] = i < 32 ? "28" : "29";
        lines[i] = joined(fields, ",");
    }
    auto leap = table({"-w", "leap.epw", "-f", "csv", "--columns", "timestamp,position_time"},
                      {{"leap.epw", joined(lines, "\n") + "\n"}});
    ASSERT_EQ(leap.exit_status, 0) << support::describe(leap);
    rows = rows_of(leap.out);
    ASSERT_EQ(rows.size(), 48u);
    // Row 24 is the first hour of the second day. Its label keeps the date the file gave, though
    // 1997 has no such day.
    EXPECT_EQ(rows[24].at("timestamp"), "1997-02-29T01:00:00+01:00");
    // The sun of the calendar's day after 28 February.
    EXPECT_EQ(rows[24].at("position_time"), "1997-03-01T00:30:00+01:00");
}

// Where the labels sit in their intervals, by the format or as --label says.
TEST(TableWeather, TheLabelOptionMovesTheIntervals)
{
    const char* file = "pvgis-two-days.epw";
    // The record is labelled 01:00 in each case. As the end of its hour that puts the middle at
    // 00:30, as the start at 01:30, and as the middle at 01:00 itself.
    const std::pair<const char*, const char*> cases[] = {{"end", "2018-01-01T00:30:00+01:00"},
                                                         {"start", "2018-01-01T01:30:00+01:00"},
                                                         {"middle", "2018-01-01T01:00:00+01:00"}};
    for (const auto& [label, position] : cases) {
        auto r = table({"-w", file, "-f", "csv", "--label", label}, {{file, fixture(file)}});
        std::vector<csv_row> rows = rows_of(r.out);
        ASSERT_FALSE(rows.empty()) << support::describe(r);
        // The option changes how the label is read and not the label: the timestamp stays put
        // while position_time moves by half an hour either way.
        EXPECT_EQ(rows[0].at("timestamp"), "2018-01-01T01:00:00+01:00") << label;
        EXPECT_EQ(rows[0].at("position_time"), position) << label;
    }
}

TEST(TableWeather, JsonHasTheSameColumns)
{
    const char* file = "pvgis-two-days.epw";
    auto r = table({"-w", file, "-f", "json"}, {{file, fixture(file)}});
    ASSERT_EQ(r.exit_status, 0) << support::describe(r);
    // Each record is an object on a line of its own, so the text up to the first newline is the
    // first row.
    std::string first = r.out.substr(0, r.out.find('\n'));
    EXPECT_NE(first.find("\"timestamp\":\"2018-01-01T01:00:00+01:00\","), std::string::npos)
        << first;
    // Searching for neighbours in one string checks their order as well as their values. A column
    // that would be empty in CSV is null here, while the night's GHI is a true 0.
    EXPECT_NE(first.find("\"polar\":null,"
                         "\"position_time\":\"2018-01-01T00:30:00+01:00\",\"ghi\":0,"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("\"airmass\":null,\"poa_global\":0,"), std::string::npos) << first;
}

TEST(TableWeather, ASiteGivenOnTheCommandLineOverridesTheHeader)
{
    const char* file = "pvgis-two-days.epw";
    auto header = table({"-w", file, "-f", "csv"}, {{file, fixture(file)}});
    // The hemisphere, the longitude and the offset all differ from the header's, so none of the
    // three can be taken from the file unnoticed.
    auto given =
        table({"-w", file, "-f", "csv", "-l", "-30", "--longitude", "100", "--utc-offset", "7"},
              {{file, fixture(file)}});
    ASSERT_EQ(given.exit_status, 0) << support::describe(given);
    std::vector<csv_row> a = rows_of(header.out);
    std::vector<csv_row> b = rows_of(given.out);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(b[0].at("latitude"), "-30");
    // The labels are read at the offset given.
    EXPECT_EQ(b[0].at("timestamp"), "2018-01-01T01:00:00+07:00");
    // Row 12 is the record labelled 13:00 in both runs. The same clock time at another place and
    // offset must give another zenith.
    EXPECT_NE(a[12].at("zenith"), b[12].at("zenith"));
}

TEST(TableWeather, AFileNamingNoSiteNeedsTheCommandLine)
{
    // An NSRDB export that writes "-" for its latitude and longitude.
    std::vector<std::string> lines = lines_of(fixture("nsrdb-psm4-one-day.csv"));
    // The second line holds the site's values under the names in the first. Counted from 0, fields
    // 5 and 6 are the latitude and longitude.
    std::vector<std::string> values = split(lines[1]);
    values[5] = "-";
    values[6] = "-";
    lines[1] = joined(values, ",");
    std::string text = joined(lines, "\n") + "\n";
    auto refused = table({"-w", "bare.csv", "-f", "csv"}, {{"bare.csv", text}});
    EXPECT_EQ(refused.exit_status, 2);
    EXPECT_EQ(refused.out, "");
    // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
    // the text begins with this message. The tests below use the same check.
    EXPECT_EQ(refused.err.rfind("solar-table: bare.csv names no site: give --latitude and "
                                "--longitude\n",
                                0),
              0u)
        << refused.err;
    // The coordinates given are the ones blanked out, and the rest of the file is unchanged. The
    // table must then equal the untouched file's byte for byte, so the other header values are
    // still taken from the file.
    auto given = table({"-w", "bare.csv", "-f", "csv", "-l", "40.53", "--longitude", "-108.54"},
                       {{"bare.csv", text}});
    auto header =
        table({"-w", "full.csv", "-f", "csv"}, {{"full.csv", fixture("nsrdb-psm4-one-day.csv")}});
    EXPECT_EQ(given.exit_status, 0) << support::describe(given);
    EXPECT_EQ(given.out, header.out);
}

// The parts of each model add up, the beam follows the incidence, the ground sees the
// albedo, and a flat surface gets the horizontal's light whatever the model.
TEST(TableWeather, EachSkyModelsPartsOnAFlatAndATiltedSurface)
{
    const char* file = "pvgis-two-days.epw";
    // The global irradiance on the 40 degree surface, summed over the daylight rows for each model
    // and compared once all the runs are done.
    std::map<std::string, double> tilted_sums;
    for (const char* model : {"isotropic", "haydavies", "hdkr", "perez"}) {
        SCOPED_TRACE(model);
        for (const char* tilt : {"0", "40"}) {
            auto r = table({"-w", file, "-f", "csv", "--sky", model, "--tilt", tilt, "--azimuth",
                            "20", "--albedo", "0.3"},
                           {{file, fixture(file)}});
            ASSERT_EQ(r.exit_status, 0) << support::describe(r);
            int daylight = 0;
            for (const csv_row& row : rows_of(r.out)) {
                SCOPED_TRACE(row.at("timestamp"));
                // Taken from solar_altitude, the sun the light is computed with, and not from the
                // zenith column, which --position=textbook can set apart from it.
                double zenith = 90.0 - number(row, "solar_altitude");
                double dni = number(row, "dni"), dhi = number(row, "dhi");
                double ghi = number(row, "ghi");
                double global = number(row, "poa_global"), direct = number(row, "poa_direct");
                double sky = number(row, "poa_sky_diffuse");
                double ground = number(row, "poa_ground_diffuse");
                double iso = number(row, "poa_isotropic");
                double circ = number(row, "poa_circumsolar");
                double horizon = number(row, "poa_horizon");
                EXPECT_EQ(row.at("albedo"), "0.3");
                // The tolerances here cover the rounding of the printed columns, since each sum is
                // formed again from text.
                EXPECT_NEAR(global, direct + sky + ground, 1e-3);
                EXPECT_NEAR(sky, iso + circ + horizon, 1e-3);
                // The share of the ground a surface sees is (1 - cos tilt) / 2: none when flat,
                // and 0.117 at 40 degrees. With a GHI of 400 W/m2 and an albedo of 0.3 that is 400
                // * 0.3 * 0.117, about 14 W/m2.
                EXPECT_NEAR(ground, ghi * 0.3 * (1 - cosd(std::stod(tilt))) / 2, 1e-3);
                // With the sun at or below the horizon the beam and the sky's light must be
                // exactly 0. Such rows skip the checks below and do not count as daylight.
                if (zenith >= 90.0) {
                    EXPECT_EQ(direct, 0.0);
                    EXPECT_EQ(sky, 0.0);
                    continue;
                }
                ++daylight;
                // The incidence of the sun the irradiance is worked out with.
                double altitude = number(row, "solar_altitude");
                double beta = std::stod(tilt), gamma = 20.0;
                double sun_gamma = number(row, "solar_azimuth");
                // The cosine of the angle between the sun and the surface's normal. With the sun
                // 20 degrees high and straight ahead of a 40 degree tilt it is 0.342 * 0.766 +
                // 0.940 * 0.643 = 0.866, an incidence of 30 degrees. For a flat surface the second
                // term vanishes and the sine of the altitude is left.
                double cos_incidence =
                    std::sin(altitude * pi / 180) * cosd(beta) +
                    cosd(altitude) * std::sin(beta * pi / 180) * cosd(sun_gamma - gamma);
                // A sun behind the surface gives a negative cosine, which must count as no beam
                // and not as a negative one.
                EXPECT_NEAR(direct, dni * std::max(0.0, cos_incidence), 2e-3);
                std::string name = model;
                // The isotropic sky has neither a bright ring round the sun nor a bright horizon,
                // and haydavies adds the ring alone. These parts must be exactly 0, while hdkr and
                // perez are free to fill both.
                if (name == "isotropic") {
                    EXPECT_EQ(circ, 0.0);
                }
                if (name == "isotropic" || name == "haydavies") {
                    EXPECT_EQ(horizon, 0.0);
                }
                if (std::string(tilt) == "0") {
                    // A flat surface sees the whole sky, so its share must be the DHI. The check
                    // stops at a zenith of 85 degrees because the Perez model, in its usual form,
                    // does not let its divisor fall below the cosine of 85 degrees, and the
                    // equality need not hold closer to the horizon.
                    if (zenith < 85.0) {
                        EXPECT_NEAR(sky, dhi, 1e-3);
                    }
                } else {
                    tilted_sums[model] += global;
                }
            }
            // Guards against a run where the rows all count as night and the checks above were
            // skipped.
            EXPECT_GT(daylight, 10);
        }
    }
    // The models differ on a tilted surface, Perez's the most from the isotropic sky.
    EXPECT_GT(tilted_sums["haydavies"], tilted_sums["isotropic"]);
    // These two checks ask for a difference and do not say which model gives more.
    EXPECT_NE(tilted_sums["hdkr"], tilted_sums["haydavies"]);
    EXPECT_NE(tilted_sums["perez"], tilted_sums["isotropic"]);
}

TEST(TableWeather, AMissingValueLeavesThatRowsIrradianceEmptyAndIsCounted)
{
    std::string text = fixture("pvgis-two-days.epw");
    // The GHI of the record of 2018-01-01 at 12:00 (field 14) marked missing.
    std::size_t at = text.find("\n2018,1,1,12,0,");
    ASSERT_NE(at, std::string::npos);
    std::size_t end = text.find('\n', at + 1);
    std::vector<std::string> fields = split(text.substr(at + 1, end - at - 1));
    // Index 13 is field 14 when counting from 1. 9999 is the mark for a missing GHI.
    fields[13] = "9999";
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + fields[i];
    // The first part keeps the newline before the record and the last part starts with the one
    // after it, so a single line changes and the record count stays at 48.
    text = text.substr(0, at + 1) + line + text.substr(end);
    auto r = table({"-w", "gap.epw", "-f", "csv", "--tilt", "30"}, {{"gap.epw", text}});
    ASSERT_EQ(r.exit_status, 0) << support::describe(r);
    // The whole error stream is compared, so the gap is told once and nothing else is said. A gap
    // is a note and not an error: the exit status stays 0.
    EXPECT_EQ(r.err, "solar-table: note: gap.epw: 1 of 48 records lack GHI, DNI or DHI; their "
                     "irradiance columns are empty\n");
    int empty = 0;
    for (const csv_row& row : rows_of(r.out)) {
        bool gap = row.at("timestamp") == "2018-01-01T12:00:00+01:00";
        // Comparing emptiness with `gap` checks both ways at once: the one record must be empty,
        // and the others must not be.
        EXPECT_EQ(row.at("ghi").empty(), gap);
        for (const char* name :
             {"poa_global", "poa_direct", "poa_sky_diffuse", "poa_ground_diffuse", "poa_isotropic",
              "poa_circumsolar", "poa_horizon"})
            EXPECT_EQ(row.at(name).empty(), gap) << name;
        // The gap is in GHI, so the DNI the file does have is still shown, even in that row.
        EXPECT_FALSE(row.at("dni").empty());
        empty += gap;
    }
    EXPECT_EQ(empty, 1);
}

// One file that must be refused. `what` labels a failure, `text` is the full content given as
// bad.txt, and the message is compared from its start, so its ending is left open.
struct bad_case {
    std::string what;
    std::string text;
    std::string message_start; // after "solar-table: "
};

TEST(TableWeather, ABadFileIsOneMessageWithItsLineAndNothingIsWritten)
{
    std::string epw = fixture("pvgis-two-days.epw");
    std::vector<std::string> lines = lines_of(epw); // eight header lines, then the records
    // A copy of the good file with `replaced` lines taken out at `at` and `put` set in their
    // place; 0 replaced is a plain insertion. `at` counts from 0 and the messages count from 1, so
    // a change at 10 is reported as bad.txt:11.
    auto with = [&](std::size_t at, std::vector<std::string> put, std::size_t replaced) {
        std::vector<std::string> changed = lines;
        changed.erase(changed.begin() + at, changed.begin() + at + replaced);
        changed.insert(changed.begin() + at, put.begin(), put.end());
        return joined(changed, "\n") + "\n";
    };
    const bad_case cases[] = {
        {"none of the formats", "date,ghi\n2023-01-01,0\n", "bad.txt:1: expected"},
        {"a truncated last line", epw.substr(0, epw.size() - 20), "bad.txt:56: expected"},
        {"a time going back", with(10, {lines[8]}, 0), "bad.txt:11: expected"},
        {"a time repeated", with(10, {lines[9]}, 0), "bad.txt:11: expected"},
        {"too few fields", with(9, {"2018,1,1,2,0"}, 1), "bad.txt:10: expected"},
        {"a value that is no number", with(9, {lines[9].substr(0, lines[9].size() - 4) + "x"}, 1),
         "bad.txt:10: expected"},
        {"an impossible latitude",
         with(0, {[&] {
                  // The seventh field of the first line is the latitude, which ends at 90. The
                  // lambda runs on the spot to build the replacement line.
                  std::vector<std::string> f = split(lines[0]);
                  f[6] = "91";
                  return joined(f, ",");
              }()},
              1),
         "bad.txt:1: expected"},
    };
    // A value the reader takes but the table cannot write (single precision).
    std::vector<std::string> nsrdb = lines_of(fixture("nsrdb-psm4-one-day.csv"));
    // Three header lines come first, so index 4 is the second half-hourly record. That is why the
    // message names 00:30; it gives the record's time in place of a line number.
    std::vector<std::string> huge = split(nsrdb[4]);
    // The largest single-precision number is about 3.4e38, so 8e45 does not fit in one.
    huge[18] = "8e45"; // GHI
    nsrdb[4] = joined(huge, ",");
    // The array is copied to a vector so that the case built from the other fixture can join it.
    std::vector<bad_case> all(std::begin(cases), std::end(cases));
    all.push_back({"a value beyond what the table writes", joined(nsrdb, "\n") + "\n",
                   "bad.txt: the record of 2023-01-01 00:30 holds a value beyond 1e9 in "
                   "magnitude"});
    for (const bad_case& c : all) {
        SCOPED_TRACE(c.what);
        // The output file exists beforehand with known content. A program that opened it before
        // reading the weather file would leave it empty or half written.
        auto r = table({"-w", "bad.txt", "-f", "csv", "-o", "out.csv"},
                       {{"bad.txt", c.text}, {"out.csv", "kept\n"}});
        EXPECT_EQ(r.exit_status, 2) << support::describe(r);
        EXPECT_EQ(r.err.rfind("solar-table: " + c.message_start, 0), 0u) << r.err;
        // What follows the first newline must be the help hint and nothing more, which shows that
        // the message took a single line.
        EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "Try 'solar-table --help'.\n") << r.err;
        EXPECT_EQ(r.files["out.csv"], "kept\n");
    }
}

// Reads real files where they lie and not through starting files. Each entry of the directory is
// tried, so it should hold weather files alone; subdirectories are not searched.
TEST(TableWeather, ThePublicSampleFilesReadWhole)
{
    std::filesystem::path samples = WEATHER_SAMPLES;
    // A missing directory skips the test, but one that exists with too few files fails at the
    // count below.
    if (!std::filesystem::is_directory(samples))
        GTEST_SKIP() << "no sample weather files at " << samples.string() << " (a clone has none)";
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(samples)) {
        SCOPED_TRACE(entry.path().string());
        auto r = table({"-w", entry.path().string(), "-f", "csv", "--columns",
                        "timestamp,poa_global", "-o", "out.csv"});
        EXPECT_EQ(r.exit_status, 0) << support::describe(r);
        std::size_t lines = std::count(r.files["out.csv"].begin(), r.files["out.csv"].end(), '\n');
        // 365 days of 24 hours are 8760 rows, and the header makes 8761. Half-hourly files and
        // leap years have more.
        EXPECT_GE(lines, 8761u); // a header and at least a year of hours
        ++read;
    }
    EXPECT_GE(read, 3);
}

} // namespace

namespace {

// A day's sums are the rows' values times their interval, summed by the day of each
// interval's middle; a missing record counts in missing_hours alone.
TEST(TableWeatherSummary, ADaysSumsAreItsRowsTimesTheirInterval)
{
    struct {
        const char* file;
        // The length of one record's interval, which turns a row's W/m2 into energy.
        double interval_hours;
        const char* first_period; // a typical year's days have no year
    } cases[] = {{"pvgis-two-days.epw", 1.0, "01-01"},
                 {"nsrdb-psm4-one-day.csv", 0.5, "2023-01-01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Both runs share these arguments and differ in --summary alone, so the sums can be
        // rebuilt from the plain rows.
        std::vector<std::string> common = {"-w", c.file,   "-f",     "csv",
                                           "-c", "fix,ns", "--tilt", "35"};
        auto rows = table(common, {{c.file, fixture(c.file)}});
        std::vector<std::string> summed = common;
        summed.push_back("--summary=daily");
        auto sums = table(summed, {{c.file, fixture(c.file)}});
        ASSERT_EQ(sums.exit_status, 0) << support::describe(sums);
        // By hand: each row into the day of its interval's middle.
        std::map<std::pair<std::string, std::string>, std::map<std::string, double>> by_day;
        for (const csv_row& row : rows_of(rows.out)) {
            std::string middle = row.at("position_time").substr(0, 10);
            // The middle's date decides the day: the record labelled 2018-01-02T00:00 has its
            // middle at 23:30 and counts for 1 January. A dash at index 2 marks a period without a
            // year, such as "01-01", and then the first five characters, "2018-", are cut off.
            auto& day = by_day[{middle.substr(c.first_period[2] == '-' ? 5 : 0), row.at("code")}];
            day["hours"] += c.interval_hours;
            for (const char* name : {"ghi", "dni", "dhi", "poa_global", "poa_direct",
                                     "poa_sky_diffuse", "poa_ground_diffuse"})
                day[std::string(name) + "_kwh_m2"] += number(row, name) * c.interval_hours / 1000;
        }
        std::vector<csv_row> got = rows_of(sums.out);
        // Two days on two surfaces make four rows, and one day makes two.
        ASSERT_EQ(got.size(), by_day.size());
        EXPECT_EQ(got[0].at("period"), c.first_period);
        EXPECT_EQ(got[0].at("code"), "fix");
        EXPECT_EQ(got[0].at("tilt"), "35");
        EXPECT_EQ(got[1].at("code"), "ns");
        EXPECT_EQ(got[1].at("tilt"), ""); // a tracker's surface moves
        for (const csv_row& row : got) {
            SCOPED_TRACE(row.at("period") + " " + row.at("code"));
            // A period or code that the plain rows did not produce throws here and fails the test.
            const auto& day = by_day.at({row.at("period"), row.at("code")});
            EXPECT_EQ(number(row, "missing_hours"), 0.0);
            // `day` holds "hours" beside the energies, so the hours counted are compared too. The
            // tolerance is relative above 1 and absolute below it.
            for (const auto& [name, value] : day)
                EXPECT_NEAR(number(row, name), value, 1e-4 * std::max(1.0, value)) << name;
        }
    }
}

TEST(TableWeatherSummary, MonthsAndTheYearOfATypicalYearHaveNoYear)
{
    const char* file = "pvgis-two-days.epw";
    auto monthly = table({"-w", file, "-f", "json", "--summary=monthly"}, {{file, fixture(file)}});
    ASSERT_EQ(monthly.exit_status, 0) << support::describe(monthly);
    // Without -c the surface is a flat "fix". The 48 hours of both days fall into the one period,
    // "01".
    EXPECT_EQ(monthly.out.rfind("{\"period\":\"01\",\"code\":\"fix\",\"latitude\":45,\"tilt\":0,"
                                "\"azimuth\":0,\"hours\":48,\"missing_hours\":0,",
                                0),
              0u)
        << monthly.out;
    // One newline means one object: both days are in January, and a month without records gets no
    // row.
    EXPECT_EQ(std::count(monthly.out.begin(), monthly.out.end(), '\n'), 1);
    const char* dated = "nsrdb-psm4-one-day.csv";
    auto annual = table({"-w", dated, "-f", "csv", "--summary=annual"}, {{dated, fixture(dated)}});
    // This file's records are dated, so the year itself is the period.
    EXPECT_EQ(rows_of(annual.out).at(0).at("period"), "2023");
}

// A sweep's annual sums are each orientation's own, in the order tilt by tilt, and the
// best is found by sorting them.
TEST(TableWeatherSummary, ASweepGivesEachOrientationsOwnSums)
{
    const char* file = "pvgis-two-days.epw";
    // Each range is first:last:step with both ends included: 0, 30 and 60 by -45, 0 and 45, nine
    // orientations.
    auto sweep = table(
        {"-w", file, "-f", "csv", "--summary=annual", "--tilts=0:60:30", "--azimuths=-45:45:45"},
        {{file, fixture(file)}});
    ASSERT_EQ(sweep.exit_status, 0) << support::describe(sweep);
    std::vector<csv_row> got = rows_of(sweep.out);
    ASSERT_EQ(got.size(), 9u);
    // Follows the two loops: the azimuth changes fastest, so tilt 30 with azimuth 45 is row 5.
    std::size_t i = 0;
    for (const char* tilt : {"0", "30", "60"}) {
        for (const char* azimuth : {"-45", "0", "45"}) {
            SCOPED_TRACE(std::string(tilt) + " " + azimuth);
            EXPECT_EQ(got[i].at("tilt"), tilt);
            EXPECT_EQ(got[i].at("azimuth"), azimuth);
            auto alone = table(
                {"-w", file, "-f", "csv", "--summary=annual", "--tilt", tilt, "--azimuth", azimuth},
                {{file, fixture(file)}});
            csv_row own = rows_of(alone.out).at(0);
            // Compared as text, so a sweep must print the very digits that the orientation gives
            // when run alone.
            EXPECT_EQ(got[i].at("poa_global_kwh_m2"), own.at("poa_global_kwh_m2"));
            ++i;
        }
    }
    // In winter at 45 degrees north the steepest south-facing surface collects the most.
    auto best = support::run("/bin/sh", [&] {
        support::run_options options;
        options.arguments = {"-c", program + " -w " + file +
                                       " -f csv --summary=annual --tilts=0:60:30"
                                       " --azimuths=-45:45:45 | sort -t, -k11,11gr | head -n 1"};
        options.files = {{file, fixture(file)}};
        return options;
    }());
    std::vector<std::string> fields = split(best.out);
    ASSERT_GE(fields.size(), 5u) << best.out;
    // Columns 3 and 4, counted from 0, are the tilt and the azimuth; azimuth 0 faces south.
    EXPECT_EQ(fields[3], "60");
    EXPECT_EQ(fields[4], "0");
}

} // namespace

namespace {

// The sunshine charts of a weather file: the monthly sums of each surface, a carpet of a
// column, and a sweep's orientations, each one SVG document.
TEST(TableWeatherChart, EachKindDrawsTheFilesRows)
{
    const char* file = "pvgis-two-days.epw";
    struct {
        std::vector<std::string> options;
        std::vector<std::string> shown;
    } cases[] = {
        {{"--chart=months", "-c", "fix,ns", "--tilt", "35"},
         {">fix, tilt 35\u00b0, azimuth<", ">ns: ", "horizontal (GHI)"}},
        {{"--chart=carpet", "--columns=ghi"}, {"ghi at latitude 45\u00b0, longitude 8\u00b0"}},
        {{"--chart=orientation", "--tilts=0:60:30", "--azimuths=-45:45:45"},
         {"best: tilt 60\u00b0, azimuth 0\u00b0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[0]);
        std::vector<std::string> arguments = {"-w", file, "-f", "svg"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        auto r = table(arguments, {{file, fixture(file)}});
        ASSERT_EQ(r.exit_status, 0) << support::describe(r);
        EXPECT_EQ(r.out.rfind("<?xml", 0), 0u);
        EXPECT_NE(r.out.find("</svg>"), std::string::npos);
        for (const std::string& text : c.shown)
            EXPECT_NE(r.out.find(text), std::string::npos) << text;
    }
    // Requests a weather file's charts turn down: a sweep chart without its ranges, a chart of
    // another kind, and a carpet of a column that is not a quantity.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--chart=orientation"},
         "--chart=orientation: the chart draws a sweep of --tilts and "
         "--azimuths"},
        {{"--chart=day"},
         "--chart=day: a weather file's charts are months, carpet and orientation"},
        {{"--chart=carpet", "--columns=code"},
         "--columns: the carpet is coloured by one of a weather file's columns, ghi to "
         "poa_horizon"},
    };
    for (const auto& [options, message] : refused) {
        std::vector<std::string> arguments = {"-w", file, "-f", "svg"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        auto r = table(arguments, {{file, fixture(file)}});
        EXPECT_EQ(r.exit_status, 2);
        // The newline is part of the comparison, so the message must end there; more lines may
        // follow it.
        EXPECT_EQ(r.err.rfind("solar-table: " + message + "\n", 0), 0u) << r.err;
    }
    // The opposite case: a chart that needs a weather file, asked for without one.
    auto plain = table({"-l", "43", "-d", "1", "-f", "svg", "--chart=months"});
    EXPECT_EQ(plain.err.rfind("solar-table: --chart=months: the chart draws a weather file's "
                              "rows (--weather)\n",
                              0),
              0u)
        << plain.err;
}

} // namespace

// A file with GHI alone: DNI and DHI are the decomposition's (Erbs by default, DISC when
// asked), said by a note and the decomposed column, and they add up to the GHI on the
// horizontal at the sun the irradiance is worked out with; a file with all three keeps
// its own unless a model is forced.
TEST(TableWeather, AFileWithGhiOnlyIsDecomposed)
{
    // A small NSRDB file built by hand: site names, site values, column names, then one day of
    // hourly records with GHI and temperature but no DNI or DHI.
    std::string file = "Source,Location ID,City,State,Country,Latitude,Longitude,Time Zone,"
                       "Elevation,Local Time Zone,Version\n"
                       "NSRDB,123,Golden,-,-,39.74,-105.18,-7,1829,-7,4.0.1\n"
                       "Year,Month,Day,Hour,Minute,GHI,Temperature\n";
    // One value for each hour of the day, symmetric about noon; the loop below relies on there
    // being 24.
    const int ghi[] = {0,   0,   0,   0,   0,   0,   40, 230, 450, 640, 780, 870,
                       900, 870, 780, 640, 450, 230, 40, 0,   0,   0,   0,   0};
    for (int hour = 0; hour < 24; ++hour)
        file += "2023,6,21," + std::to_string(hour) + ",0," + std::to_string(ghi[hour]) + ",20\n";
    for (const char* model : {"", "--decompose=erbs", "--decompose=disc"}) {
        SCOPED_TRACE(model);
        std::vector<std::string> arguments = {
            "-w", "ghi.csv", "-f", "csv", "--columns", "ghi,dni,dhi,solar_altitude,decomposed"};
        // The empty string stands for the default, and it must not be passed on as an empty
        // argument.
        if (*model)
            arguments.push_back(model);
        auto r = table(arguments, {{"ghi.csv", file}});
        ASSERT_EQ(r.exit_status, 0) << support::describe(r);
        // The note names the model used: Erbs both by default and when asked for, and DISC when
        // that is chosen.
        EXPECT_NE(
            r.err.find("the file has GHI only; DNI and DHI are worked out from GHI by " +
                       std::string(std::string(model) == "--decompose=disc" ? "DISC" : "Erbs")),
            std::string::npos)
            << r.err;
        std::vector<csv_row> rows = rows_of(r.out);
        ASSERT_EQ(rows.size(), 24u);
        int daylight = 0;
        for (const csv_row& row : rows) {
            EXPECT_EQ(row.at("decomposed"), "1");
            double altitude = std::stod(row.at("solar_altitude"));
            // Rows with the sun lower than 3 degrees are not held to the sum. The sine there is
            // below 0.053, so 1 W/m2 of beam on the horizontal already stands for a DNI of 19 or
            // more.
            if (altitude < 3.0)
                continue;
            ++daylight;
            // The beam reaches the horizontal by the sine of the altitude: at 30 degrees a DNI of
            // 700 and a DHI of 100 make 700 * 0.5 + 100 = 450.
            double sum = std::stod(row.at("dhi")) +
                         std::stod(row.at("dni")) * std::sin(altitude * std::acos(-1.0) / 180.0);
            EXPECT_NEAR(sum, std::stod(row.at("ghi")), 0.05) << row.at("ghi");
        }
        EXPECT_GT(daylight, 10);
    }
    // The file's own light stays, and says so, unless a model is forced.
    const char* epw = "pvgis-two-days.epw";
    auto own =
        table({"-w", epw, "-f", "csv", "--columns", "dni,decomposed"}, {{epw, fixture(epw)}});
    ASSERT_EQ(own.exit_status, 0) << support::describe(own);
    // The decomposition note speaks of GHI, so a message without that word means no such note was
    // given.
    EXPECT_EQ(own.err.find("GHI"), std::string::npos) << own.err;
    for (const csv_row& row : rows_of(own.out))
        EXPECT_EQ(row.at("decomposed"), "0");
    auto forced = table({"-w", epw, "-f", "csv", "--columns", "dni,decomposed", "--decompose=erbs"},
                        {{epw, fixture(epw)}});
    ASSERT_EQ(forced.exit_status, 0) << support::describe(forced);
    EXPECT_NE(rows_of(forced.out), rows_of(own.out));
    for (const csv_row& row : rows_of(forced.out))
        EXPECT_EQ(row.at("decomposed"), "1");
}

// The trackers take a weather file's light too: a two-axis surface faces the sun, so its
// beam is the whole DNI; a single-axis one on the axis given gets no more beam than that.
TEST(TableWeather, TrackedSurfacesTakeTheBeamTheyFace)
{
    const char* epw = "pvgis-two-days.epw";
    // Two rows per record: "track" turns about an axis tilted by 10 degrees and "dual" turns about
    // two.
    auto r = table({"-w", epw, "-f", "csv", "-c", "track,dual", "--axis-tilt=10", "--columns",
                    "code,dni,solar_altitude,poa_direct"},
                   {{epw, fixture(epw)}});
    ASSERT_EQ(r.exit_status, 0) << support::describe(r);
    int lit = 0;
    for (const csv_row& row : rows_of(r.out)) {
        double dni = std::stod(row.at("dni"));
        double direct = std::stod(row.at("poa_direct"));
        if (std::stod(row.at("solar_altitude")) <= 0.0) {
            EXPECT_EQ(direct, 0.0);
            continue;
        }
        if (row.at("code") == "dual") {
            // Facing the sun means a cosine of 1, so the beam is the DNI. The absolute part of the
            // tolerance is there for rows whose DNI is 0.
            EXPECT_NEAR(direct, dni, 1e-3 * dni + 1e-3);
            lit += dni > 0.0;
        } else {
            // A cosine is at most 1, so whatever angle the single axis leaves, the beam cannot
            // exceed the DNI.
            EXPECT_LE(direct, dni + 1e-3);
        }
    }
    // `lit` counts the two-axis rows that had a beam; without some, the equality above would
    // compare zeros.
    EXPECT_GT(lit, 5);
}

namespace {

const char* const two_days = "pvgis-two-days.epw"; // 45 N 8 E, 250 m, UTC+1, 1 and 2 January

// Whether two fields say the same: the same text, or numbers within `tolerance` of the
// larger's magnitude (at least 1).
bool same_field(const std::string& a, const std::string& b, double tolerance)
{
    // Equal text settles it first, which also covers two empty fields and values that are not
    // numbers, such as times.
    if (a == b)
        return true;
    char* end_a = nullptr;
    char* end_b = nullptr;
    double x = std::strtod(a.c_str(), &end_a);
    double y = std::strtod(b.c_str(), &end_b);
    // strtod reads an empty string as 0 and stops at its end, so it would pass for a number; hence
    // the separate test for empty. A field with characters left over after the number counts as
    // different too.
    if (a.empty() || b.empty() || *end_a != '\0' || *end_b != '\0')
        return false;
    // With a tolerance of 1e-6, 45 and 45.00004 agree because up to 0.000045 is allowed, while
    // values below 1 may differ by 0.000001.
    return std::abs(x - y) <= tolerance * std::max({1.0, std::abs(x), std::abs(y)});
}

// Every column of a weather row that describes the sun is that of the calendar instant
// where its sun is taken: an --at row at its position_time, on the same surface, says
// the same (to the walker's last digit), the day's events included. Only ns and ew with
// the sun down differ: a weather row's tracker rests flat then.
TEST(TableWeather, EveryColumnOfTheSunIsThatOfItsPositionInstant)
{
    const std::string columns =
        "code,zenith,incidence,rb,declination,equation_of_time,time,solar_time,sunrise,"
        "sunset,day_hours,solar_noon,sunrise_time,sunset_time,solar_noon_time,polar,"
        "solar_altitude,solar_azimuth,sun_up,sun_on_surface,tracker_theta,surface_tilt,"
        "surface_azimuth";
    // Given to both runs, so that each has the same five surfaces in the same order.
    const std::vector<std::string> surfaces = {
        "-c",  "fix,ns,ew,track,dual", "--tilt", "30", "--azimuth", "15", "-f",
        "csv", "--axis-tilt",          "10"};
    // The file's elevation (250 m) and the default air, then the command line's, which the
    // weather rows' sun takes over the file's.
    const std::vector<std::string> airs[] = {
        {}, {"--elevation", "1200", "--pressure", "850", "--temperature", "30", "--delta-t", "90"}};
    for (const std::vector<std::string>& air : airs) {
        SCOPED_TRACE(air.empty() ? "the file's site" : "the command line's air");
        std::vector<std::string> arguments = {"-w", two_days, "--columns",
                                              "position_time," + columns};
        arguments.insert(arguments.end(), surfaces.begin(), surfaces.end());
        arguments.insert(arguments.end(), air.begin(), air.end());
        auto weather = table(arguments, {{two_days, fixture(two_days)}});
        ASSERT_EQ(weather.exit_status, 0) << support::describe(weather);
        std::vector<csv_row> rows = rows_of(weather.out);
        std::string instants;
        // Five rows share each record's instant, so taking those of "fix" writes it once: 48 lines
        // for the --at run.
        for (const csv_row& row : rows)
            if (row.at("code") == "fix")
                instants += row.at("position_time") + "\n";
        arguments = {"--at", "at.txt", "-l", "45", "--longitude", "8", "--columns", columns};
        arguments.insert(arguments.end(), surfaces.begin(), surfaces.end());
        // The --at run has no weather file to take the elevation from, so it must be told the
        // file's 250 m. The second set of options brings its own elevation.
        if (air.empty())
            arguments.insert(arguments.end(), {"--elevation", "250"});
        arguments.insert(arguments.end(), air.begin(), air.end());
        auto at = table(arguments, {{"at.txt", instants}});
        ASSERT_EQ(at.exit_status, 0) << support::describe(at);
        std::vector<csv_row> alone = rows_of(at.out);
        ASSERT_EQ(rows.size(), 5 * 48u);
        ASSERT_EQ(alone.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The weather rows go record by record, the --at rows code by code.
            const csv_row& row = rows[i];
            // Row 7 of the weather table is record 1 on code 2, "ew". In the --at table that is
            // row 2 * 48 + 1 = 97.
            const csv_row& other = alone[(i % 5) * 48 + i / 5];
            SCOPED_TRACE(row.at("position_time") + " " + row.at("code"));
            bool resting = (row.at("code") == "ns" || row.at("code") == "ew") &&
                           number(row, "solar_altitude") < 0.0;
            for (const auto& [name, text] : other) {
                // Three columns are left out for a resting tracker; its angles, tracker_theta and
                // surface_tilt among them, are still compared.
                if (resting && (name == "incidence" || name == "rb" || name == "sun_on_surface"))
                    continue;
                EXPECT_TRUE(same_field(row.at(name), text, 1e-6))
                    << name << ": " << row.at(name) << " against " << text;
            }
            EXPECT_NEAR(number(row, "zenith"), 90.0 - number(row, "solar_altitude"), 1e-4);
            if (row.at("code") == "dual" && row.at("sun_up") == "1") {
                // The two-axis surface must show exactly "0", with no rounding residue from the
                // cosine.
                EXPECT_EQ(row.at("incidence"), "0");
            }
        }
    }
    // --position=textbook gives the first columns the dialogue's geometry, and the light
    // stays the SPA sun's.
    const std::string light = "poa_global,poa_direct,poa_sky_diffuse,solar_altitude";
    auto spa = table({"-w", two_days, "-f", "csv", "--columns", "zenith," + light},
                     {{two_days, fixture(two_days)}});
    auto textbook =
        table({"-w", two_days, "-f", "csv", "--position=textbook", "--columns", "zenith," + light},
              {{two_days, fixture(two_days)}});
    ASSERT_EQ(textbook.exit_status, 0) << support::describe(textbook);
    std::vector<csv_row> spa_rows = rows_of(spa.out);
    std::vector<csv_row> textbook_rows = rows_of(textbook.out);
    ASSERT_EQ(spa_rows.size(), textbook_rows.size());
    int moved = 0;
    for (std::size_t i = 0; i < spa_rows.size(); ++i) {
        moved += spa_rows[i].at("zenith") != textbook_rows[i].at("zenith");
        csv_row a = spa_rows[i];
        csv_row b = textbook_rows[i];
        // Zenith is the one column that may differ. With it removed, the rest of each row must
        // match as text.
        a.erase("zenith");
        b.erase("zenith");
        EXPECT_EQ(a, b);
    }
    // Nearly all of the 48 rows must move; otherwise the option could have been ignored and the
    // equality above would still hold.
    EXPECT_GT(moved, 40);
}

// A ridge 30 degrees high all round hides the winter sun at 45 N all day: every hour
// with the sun up is shaded, without beam, and the isotropic sky is the share of it the
// surface sees (cos^2 30 = 0.75 for a horizontal one, less than 1 for a tracker); the
// other parts stay and the totals are their sums again.
TEST(TableWeather, AHorizonRidgeHidesTheWinterSunAllDay)
{
    const std::string columns = "code,solar_altitude,shaded,poa_global,poa_direct,"
                                "poa_sky_diffuse,poa_ground_diffuse,poa_isotropic,"
                                "poa_circumsolar,poa_horizon";
    // Two points of equal height describe a level ring. At 45 N in early January the declination
    // is about -23 degrees, so the sun climbs to about 22 degrees and stays below the ridge.
    std::vector<support::starting_file> files = {
        {two_days, fixture(two_days)}, {"ridge.csv", "azimuth,elevation\n0,30\n180,30\n"}};
    // The ridge file is present in this run as well, but without --horizon it must have no effect.
    auto flat =
        table({"-w", two_days, "-f", "csv", "-c", "fix,track", "--columns", columns}, files);
    auto ridged = table({"-w", two_days, "-f", "csv", "-c", "fix,track", "--columns", columns,
                         "--horizon", "ridge.csv"},
                        files);
    ASSERT_EQ(ridged.exit_status, 0) << support::describe(ridged);
    std::vector<csv_row> open_rows = rows_of(flat.out);
    std::vector<csv_row> rows = rows_of(ridged.out);
    ASSERT_EQ(rows.size(), open_rows.size());
    int lit = 0, shaded = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const csv_row& row = rows[i];
        const csv_row& open = open_rows[i];
        SCOPED_TRACE(std::to_string(i) + " " + row.at("code"));
        // With the sun down there is no light to hide, so the whole row must equal the open one,
        // the shaded flag included.
        if (number(row, "solar_altitude") <= 0.0) {
            EXPECT_EQ(row, open);
            continue;
        }
        shaded += row.at("shaded") == "1";
        // Counted from the open run, to show that there was a beam for the ridge to take away.
        lit += number(open, "poa_direct") > 0.0;
        EXPECT_EQ(number(row, "poa_direct"), 0.0);
        for (const char* kept : {"poa_ground_diffuse", "poa_circumsolar", "poa_horizon"})
            EXPECT_EQ(row.at(kept), open.at(kept)) << kept;
        double iso = number(row, "poa_isotropic");
        double open_iso = number(open, "poa_isotropic");
        if (row.at("code") == "fix") {
            // A horizontal surface sees cos^2 h of an even sky above a ring of height h: an open
            // 80 W/m2 becomes 60 behind this ridge.
            EXPECT_NEAR(iso, 0.75 * open_iso, 1e-5 * open_iso + 1e-5);
        } else if (open_iso > 0.0) {
            // A tracker's share depends on how it is turned, so the test asks for a clear loss and
            // not for a figure.
            EXPECT_LT(iso, 0.999 * open_iso);
        }
        double sky = number(row, "poa_sky_diffuse");
        EXPECT_LT(sky, number(open, "poa_sky_diffuse") + 1e-4);
        EXPECT_NEAR(sky, iso + number(row, "poa_circumsolar") + number(row, "poa_horizon"), 1e-3);
        // The beam is 0 here, so the total is the sky's and the ground's light alone.
        EXPECT_NEAR(number(row, "poa_global"), sky + number(row, "poa_ground_diffuse"), 1e-3);
    }
    EXPECT_GT(lit, 10);
    EXPECT_EQ(shaded, 2 * 18); // both surfaces, nine hours a day
}

// The carpet of a weather file with a horizon greys the hours the sun is behind it: the
// grey cells are the shaded rows' hours, one cell each, and a ridge in the east greys
// mornings only.
TEST(TableWeatherChart, TheCarpetGreysTheHoursBehindTheHorizon)
{
    // Level in the north and south and 40 degrees high in the east. This file has no header line,
    // while the ridge above has one.
    std::vector<support::starting_file> files = {{two_days, fixture(two_days)},
                                                 {"east.csv", "0,0\n90,40\n180,0\n"}};
    auto rows = table(
        {"-w", two_days, "-f", "csv", "--horizon", "east.csv", "--columns", "position_time,shaded"},
        files);
    ASSERT_EQ(rows.exit_status, 0) << support::describe(rows);
    std::set<std::pair<int, int>> expected; // day of the year, hour the interval starts
    for (const csv_row& row : rows_of(rows.out))
        if (row.at("shaded") == "1") {
            const std::string& at = row.at("position_time"); // 2018-01-02T08:33:08...
            // "2018-01-02T08:33:08" gives day 2 and hour 8. The day of the month serves as the day
            // of the year because both days are in January.
            expected.insert({std::stoi(at.substr(8, 2)), std::stoi(at.substr(11, 2))});
        }
    ASSERT_FALSE(expected.empty());
    // A morning ridge must not shade the afternoon, when the sun is in the west.
    for (const auto& [day, hour] : expected) {
        EXPECT_LT(hour, 12);
    }
    auto carpet =
        table({"-w", two_days, "-f", "svg", "--chart=carpet", "--horizon", "east.csv"}, files);
    ASSERT_EQ(carpet.exit_status, 0) << support::describe(carpet);
    std::set<std::pair<int, int>> grey;
    // Each shaded cell: <rect ... data-days="FIRST LAST" data-hours="FROM TO" ...
    // data-shaded="1" ...>
    auto attribute = [](const std::string& tag, const std::string& name) {
        // The space in front keeps a name from matching the tail of a longer one. Adding 3 to the
        // name's length steps over that space, the equals sign and the opening quote. A tag
        // without the attribute gives an empty string.
        std::size_t at = tag.find(" " + name + "=\"");
        if (at == std::string::npos)
            return std::string();
        at += name.size() + 3;
        return tag.substr(at, tag.find('"', at) - at);
    };
    for (std::size_t at = carpet.out.find("<rect "); at != std::string::npos;
         at = carpet.out.find("<rect ", at + 1)) {
        std::string tag = carpet.out.substr(at, carpet.out.find('>', at) - at);
        if (attribute(tag, "data-shaded") != "1")
            continue;
        std::istringstream days(attribute(tag, "data-days"));
        std::istringstream hours(attribute(tag, "data-hours"));
        // Starting values that cover no day and no hour; a tag whose numbers cannot be read is
        // caught by the check below.
        int first = 0, last = -1, hour = -1;
        days >> first >> last;
        hours >> hour;
        ASSERT_TRUE(days && hours) << tag;
        // One rectangle may span several days, so it is spread into single cells: days "1 2" from
        // hour 8 become {1, 8} and {2, 8}. The end hour is not read.
        for (int day = first; day <= last; ++day)
            grey.insert({day, hour});
    }
    // Set equality works both ways: a shaded hour left uncoloured fails, and so does a grey cell
    // over an unshaded one.
    EXPECT_EQ(grey, expected);
    EXPECT_NE(carpet.out.find(">the sun behind the"), std::string::npos); // the key, wrapped
    // Without --horizon no cell may carry the mark, although the file lies beside the weather
    // file.
    auto open = table({"-w", two_days, "-f", "svg", "--chart=carpet"}, files);
    EXPECT_EQ(open.out.find("data-shaded"), std::string::npos);
}

} // namespace
