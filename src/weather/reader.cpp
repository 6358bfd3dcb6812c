#include "weather/reader.hpp"

#include "weather/fields.hpp"

#include <algorithm>

namespace weather {

namespace {

constexpr std::string_view any_format = "an EPW, TMY3, TMY2 or NSRDB PSM3/PSM4 header";

bool starts_with_ignoring_case(std::string_view text, std::string_view start)
{
    if (text.size() < start.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        char a =
            text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        if (a != start[i])
            return false;
    }
    return true;
}

// A header's text as a message quotes it: short, and printable.
std::string quoted(std::string_view text)
{
    std::string shown = "\"";
    for (char c : text.substr(0, 24))
        shown += c >= ' ' && c <= '~' ? c : '?';
    return shown + (text.size() > 24 ? "...\"" : "\"");
}

// TMY2's header: the station's number in columns 2-6, N or S in 38, E or W in 46.
bool looks_like_tmy2(std::string_view line)
{
    if (line.size() < 59 || (line[37] != 'N' && line[37] != 'S') ||
        (line[45] != 'E' && line[45] != 'W'))
        return false;
    return std::all_of(line.begin() + 1, line.begin() + 6,
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The field as fixed columns `first` to `last`, from 1.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last)
{
    return line.substr(first - 1, last - first + 1);
}

std::optional<std::size_t> column_named(const std::vector<std::string>& names,
                                        std::string_view name)
{
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - names.begin());
}

// Whether a whole number of minutes makes a step that divides the hour.
bool divides_the_hour(long long minutes)
{
    return minutes > 0 && minutes <= 60 && 60 % minutes == 0;
}

} // namespace

reader::reader(byte_source& in, std::string file_name)
    : lines_(in, file_name), file_(std::move(file_name))
{
    read_header();
}

reader open(byte_source& in, std::string file_name) { return reader(in, std::move(file_name)); }

void reader::fail(const std::string& expected) const { fail_at(lines_.number(), expected); }

void reader::fail_at(std::size_t line, const std::string& expected) const
{
    throw read_error(file_ + ":" + std::to_string(line) + ": expected " + expected);
}

std::string reader::header_line(std::string_view expected)
{
    std::string_view line;
    if (!lines_.next(line)) {
        if (lines_.number() == 0)
            fail_at(1, std::string(any_format) + ", found an empty file");
        fail_at(lines_.number() + 1, std::string(expected) + ", found the end of the file");
    }
    return std::string(line);
}

void reader::read_header()
{
    std::string first = header_line(any_format);
    if (starts_with_ignoring_case(first, "LOCATION,"))
        return read_epw_header(first);
    if (first.substr(0, 7) == "Source,")
        return read_nsrdb_header(first);
    if (first.substr(0, 15) == "Year,Month,Day,")
        return read_nsrdb_columns(first);
    if (looks_like_tmy2(first))
        return read_tmy2_header(first);
    std::string_view second;
    if (lines_.next(second) && trimmed(second.substr(0, second.find(','))) == "Date (MM/DD/YYYY)")
        return read_tmy3_header(first, std::string(second));
    fail_at(1, std::string(any_format) + ", found " + quoted(first));
}

// Latitude, longitude, time zone and elevation as a header gives them, each checked.
void reader::set_site(std::size_t line, std::string_view latitude, std::string_view longitude,
                      std::string_view offset, std::string_view elevation)
{
    auto number = [&](std::string_view text, const char* what, double low, double high) {
        std::optional<double> value = decimal(text);
        if (!value || *value < low || *value > high)
            fail_at(line, std::string(what) + ", found " + quoted(text));
        return value;
    };
    site_.latitude = number(latitude, "a latitude from -90 to 90 degrees", -90, 90);
    site_.longitude = number(longitude, "a longitude from -180 to 180 degrees", -180, 180);
    site_.utc_offset = number(offset, "a time zone from -12 to 14 hours", -12, 14);
    site_.elevation = number(elevation, "an elevation in metres", -1000, 10000);
}

void reader::read_epw_header(std::string_view first)
{
    format_ = file_format::epw;
    // The year of an EPW record is informational: a typical year takes its months from
    // different years, so every EPW is ordered on month, day and time alone.
    typical_year_ = true;
    label_ = label_position::end;
    fields_.split(first);
    if (fields_.size() < 10)
        fail("LOCATION with 10 fields (city, state, country, source, WMO, latitude, "
             "longitude, time zone, elevation), found " +
             std::to_string(fields_.size()));
    site_.name = trimmed(fields_[1]);
    set_site(1, fields_[6], fields_[7], fields_[8], fields_[9]);
    constexpr std::string_view keywords[] = {"DESIGN CONDITIONS",   "TYPICAL/EXTREME PERIODS",
                                             "GROUND TEMPERATURES", "HOLIDAYS/DAYLIGHT SAVING",
                                             "COMMENTS 1",          "COMMENTS 2",
                                             "DATA PERIODS"};
    std::string line;
    for (std::string_view keyword : keywords) {
        line = header_line("the EPW header line " + std::string(keyword));
        if (!starts_with_ignoring_case(line, keyword))
            fail("the EPW header line " + std::string(keyword) + ", found " + quoted(line));
    }
    fields_.split(line);
    std::optional<int> per_hour = fields_.size() > 2 ? whole_number(fields_[2]) : std::nullopt;
    if (!per_hour || !divides_the_hour(*per_hour))
        fail("DATA PERIODS giving the records per hour (1 to 60, dividing the hour)");
    interval_minutes_ = 60 / *per_hour;
    least_fields_ = 35;
    columns_.year = 0;
    columns_.month = 1;
    columns_.day = 2;
    columns_.hour = 3;
    columns_.minute = 4;
    columns_.temp_air = 6;
    columns_.pressure = 9;
    columns_.ghi = 13;
    columns_.dni = 14;
    columns_.dhi = 15;
    columns_.albedo = 32;
    plan_fields();
}

void reader::read_tmy3_header(std::string_view first, std::string_view second)
{
    format_ = file_format::tmy3;
    typical_year_ = true;
    label_ = label_position::end;
    // Line 1 has seven fields; providers may write a free text after them.
    if (!fields_.split(first) || fields_.size() < 7)
        fail_at(1, "a TMY3 first line of 7 fields (station, name, state, time zone, latitude, "
                   "longitude, elevation)");
    site_.name = unquoted(trimmed(fields_[1]));
    set_site(1, fields_[4], fields_[5], fields_[3], fields_[6]);
    read_names(second);
    columns_.date = column_named(names_, "Date (MM/DD/YYYY)");
    columns_.time = column_named(names_, "Time (HH:MM)");
    columns_.ghi = column_named(names_, "GHI (W/m^2)");
    columns_.dni = column_named(names_, "DNI (W/m^2)");
    columns_.dhi = column_named(names_, "DHI (W/m^2)");
    columns_.temp_air = column_named(names_, "Dry-bulb (C)");
    columns_.pressure = column_named(names_, "Pressure (mbar)");
    columns_.albedo = column_named(names_, "Alb (unitless)");
    if (!columns_.time || !columns_.ghi)
        fail("the TMY3 columns Time (HH:MM) and GHI (W/m^2)");
    ghi_only_ = !columns_.dni && !columns_.dhi;
    plan_fields();
}

void reader::read_tmy2_header(std::string_view first)
{
    format_ = file_format::tmy2;
    typical_year_ = true;
    label_ = label_position::end;
    site_.name = trimmed(columns(first, 8, 29));
    // Degrees and minutes, the hemisphere by letter.
    auto angle = [&](std::size_t hemisphere, std::size_t degrees, std::size_t last_degree,
                     double most, const char* what) {
        std::optional<int> whole = whole_number(columns(first, degrees, last_degree));
        std::optional<int> minutes = whole_number(columns(first, last_degree + 2, last_degree + 3));
        if (!whole || !minutes || *whole < 0 || *minutes < 0 || *minutes > 59 ||
            *whole + *minutes / 60.0 > most)
            fail_at(1, std::string(what) + ", found " +
                           quoted(columns(first, hemisphere, last_degree + 3)));
        double value = *whole + *minutes / 60.0;
        char letter = first[hemisphere - 1];
        return letter == 'S' || letter == 'W' ? -value : value;
    };
    site_.latitude = angle(38, 40, 41, 90, "a latitude of N|S, degrees 0 to 90 and minutes");
    site_.longitude = angle(46, 48, 50, 180, "a longitude of E|W, degrees 0 to 180 and minutes");
    std::optional<int> offset = whole_number(columns(first, 34, 36));
    if (!offset || *offset < -12 || *offset > 14)
        fail_at(1, "a time zone from -12 to 14 hours in columns 34-36, found " +
                       quoted(columns(first, 34, 36)));
    site_.utc_offset = *offset;
    std::optional<int> elevation = whole_number(columns(first, 56, 59));
    if (!elevation)
        fail_at(1,
                "an elevation in metres in columns 56-59, found " + quoted(columns(first, 56, 59)));
    site_.elevation = *elevation;
}

void reader::read_nsrdb_header(std::string_view first)
{
    format_ = file_format::nsrdb;
    read_names(first);
    std::vector<std::string> names = std::move(names_);
    std::string values = header_line("the NSRDB metadata values on line 2");
    if (!fields_.split(values))
        fail("a closing quote");
    auto given = [&](std::string_view name) -> std::string_view {
        std::optional<std::size_t> column = column_named(names, name);
        if (!column || *column >= fields_.size())
            return {};
        std::string_view text = trimmed(fields_[*column]);
        // Exports write "-" for what they do not know.
        return text == "-" ? std::string_view() : text;
    };
    auto at = [&](std::string_view name, double low, double high,
                  const std::string& what) -> std::optional<double> {
        std::string_view text = given(name);
        if (text.empty())
            return std::nullopt;
        std::optional<double> value = decimal(text);
        if (!value || *value < low || *value > high)
            fail(what + ", found " + quoted(text));
        return value;
    };
    for (std::string_view part : {"City", "State", "Country"}) {
        std::string_view text = given(part);
        if (text.empty())
            continue;
        if (!site_.name.empty())
            site_.name += ", ";
        site_.name += unquoted(text);
    }
    if (site_.name.empty())
        site_.name = unquoted(given("Location ID"));
    site_.latitude = at("Latitude", -90, 90, "a Latitude from -90 to 90 degrees");
    site_.longitude = at("Longitude", -180, 180, "a Longitude from -180 to 180 degrees");
    site_.utc_offset = at("Time Zone", -12, 14, "a Time Zone from -12 to 14 hours");
    site_.local_offset = at("Local Time Zone", -12, 14, "a Local Time Zone from -12 to 14 hours");
    site_.elevation = at("Elevation", -1000, 10000, "an Elevation in metres");
    read_nsrdb_columns(header_line("the NSRDB column names on line 3"));
}

void reader::read_nsrdb_columns(std::string_view names)
{
    format_ = file_format::nsrdb;
    read_names(names);
    columns_.year = column_named(names_, "Year");
    columns_.month = column_named(names_, "Month");
    columns_.day = column_named(names_, "Day");
    columns_.hour = column_named(names_, "Hour");
    columns_.minute = column_named(names_, "Minute");
    columns_.ghi = column_named(names_, "GHI");
    columns_.dni = column_named(names_, "DNI");
    columns_.dhi = column_named(names_, "DHI");
    columns_.albedo = column_named(names_, "Surface Albedo");
    columns_.temp_air = column_named(names_, "Temperature");
    columns_.pressure = column_named(names_, "Pressure");
    if (!columns_.year || !columns_.month || !columns_.day || !columns_.hour || !columns_.ghi)
        fail("the NSRDB columns Year, Month, Day, Hour and GHI");
    ghi_only_ = !columns_.dni && !columns_.dhi;
    plan_fields();
    // The step and with it the labels' place are known from the first two records.
    step_settled_ = false;
}

// The column names of a delimited file; a record must have a field for each up to the
// last one named (empty names after it are trailing commas).
void reader::read_names(std::string_view line)
{
    if (!fields_.split(line))
        fail("a closing quote");
    names_.clear();
    least_fields_ = 0;
    for (std::string_view name : fields_) {
        names_.push_back(unquoted(trimmed(name)));
        if (!names_.back().empty())
            least_fields_ = names_.size();
    }
}

namespace {

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month, bool typical)
{
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A typical year's February 29 is read as it stands, whatever its year.
    return days[month - 1] + (month == 2 && (typical || leap(year)) ? 1 : 0);
}

// Days from 1970-01-01 (Howard Hinnant's days_from_civil).
long long days_from_civil(long long year, int month, int day)
{
    year -= month <= 2;
    long long era = (year >= 0 ? year : year - 399) / 400;
    long long year_of_era = year - era * 400;
    long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

// The day's place in a leap year, from 0: the calendar of every typical year.
int day_of_typical_year(int month, int day)
{
    constexpr int before[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    return before[month - 1] + day - 1;
}

} // namespace

// A record's fault, told after the one of too few fields: the fields are read as they
// are asked for, and a record too short is told so whichever field is found wanting.
void reader::fail_record(const std::string& expected)
{
    check_count();
    fail(expected);
}

void reader::check_count()
{
    std::size_t found = record_.count(least_fields_);
    if (found < least_fields_)
        fail(std::to_string(least_fields_) + " fields, found " + std::to_string(found));
}

// The fields a record is read for, in the order of their columns, so that one pass over
// a line picks them all.
void reader::plan_fields()
{
    const std::optional<std::size_t>* columns[field_roles] = {
        &columns_.year,   &columns_.month,    &columns_.day,     &columns_.hour, &columns_.minute,
        &columns_.date,   &columns_.time,     &columns_.ghi,     &columns_.dni,  &columns_.dhi,
        &columns_.albedo, &columns_.temp_air, &columns_.pressure};
    std::vector<std::size_t> roles;
    for (std::size_t role = 0; role < field_roles; ++role)
        if (*columns[role])
            roles.push_back(role);
    std::sort(roles.begin(), roles.end(),
              [&](std::size_t a, std::size_t b) { return **columns[a] < **columns[b]; });
    wanted_.clear();
    for (std::size_t role : roles) {
        field_kind kind = role <= minute_field ? field_kind::whole
                          : role <= time_field ? field_kind::text
                                               : field_kind::decimal;
        wanted_.push_back({**columns[role], kind, role});
    }
    for (std::size_t role = 0; role < field_roles; ++role)
        has_[role] = columns[role]->has_value();
}

// The text of a record's field (empty for a column the file lacks or past the line's end).
std::string_view reader::text_of(field_role role) const
{
    return has_[role] ? picked_[role].text : std::string_view();
}

// The field of `role` as a number: nothing when the file has no such column or leaves
// the field empty.
std::optional<double> reader::number_of(field_role role, std::string_view what)
{
    if (!has_[role])
        return std::nullopt;
    const picked_field& field = picked_[role];
    if (field.number)
        return field.value;
    if (!field.found || !trimmed(field.text).empty())
        refuse(field, "a number for " + std::string(what));
    return std::nullopt;
}

int reader::whole_in(std::string_view field, std::string_view what, int low, int high)
{
    std::optional<int> value = whole_number(field);
    if (!value || *value < low || *value > high)
        fail_record(std::string(what) + " from " + std::to_string(low) + " to " +
                    std::to_string(high) + ", found " + quoted(field));
    return *value;
}

int reader::whole_of(field_role role, std::string_view what, int low, int high)
{
    const picked_field& field = picked_[role];
    if (!field.number || field.value < low || field.value > high)
        refuse(field,
               std::string(what) + " from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(field.value);
}

// A field that is not what its role wants (or is missing, which the count tells).
void reader::refuse(const picked_field& field, const std::string& expected)
{
    fail_record(expected + ", found " + quoted(field.text));
}

void reader::set_date(record& out, int year, int month, int day)
{
    out.year = year;
    out.month = month;
    out.day = day;
    int last = days_in_month(year, month, typical_year_);
    if (day > last)
        fail_record("a day from 1 to " + std::to_string(last) + " in month " +
                    std::to_string(month) + ", found " + std::to_string(day));
}

void reader::parse_epw(record& out)
{
    out.year = whole_of(year_field, "a year", -9999, 9999);
    int month = whole_of(month_field, "a month", 1, 12);
    set_date(out, out.year, month, whole_of(day_field, "a day", 1, 31));
    int hour = whole_of(hour_field, "an hour", 1, 24);
    // Hour 1 ends at 01:00; minute 60 and minute 0 both end the hour.
    int minute = whole_of(minute_field, "a minute", 0, 60);
    int label = (hour - 1) * 60 + (minute == 0 ? 60 : minute);
    out.hour = label / 60;
    out.minute = label % 60;
    auto below = [](std::optional<double> value, double missing) {
        return value && *value < missing ? value : std::nullopt;
    };
    out.temp_air = below(number_of(temp_air_field, "the dry bulb"), 99.9);
    out.pressure = below(number_of(pressure_field, "the pressure"), 999999);
    if (out.pressure)
        *out.pressure /= 100; // Pa
    out.ghi = below(number_of(ghi_field, "GHI"), 9999);
    out.dni = below(number_of(dni_field, "DNI"), 9999);
    out.dhi = below(number_of(dhi_field, "DHI"), 9999);
    out.albedo = below(number_of(albedo_field, "the albedo"), 999);
    check_count();
}

// The irradiance and the air of a CSV record, `missing` marking a value not measured; the
// names of the air's fields as the format's messages give them.
void reader::read_values(record& out, double missing, const air_names& names)
{
    auto kept = [missing](std::optional<double> value) {
        return value && *value != missing ? value : std::nullopt;
    };
    out.ghi = kept(number_of(ghi_field, "GHI"));
    out.dni = kept(number_of(dni_field, "DNI"));
    out.dhi = kept(number_of(dhi_field, "DHI"));
    out.temp_air = kept(number_of(temp_air_field, names.temperature));
    out.pressure = kept(number_of(pressure_field, names.pressure));
    out.albedo = kept(number_of(albedo_field, names.albedo));
}

void reader::parse_tmy3(record& out)
{
    // MM/DD/YYYY; a date may close with 24:00 or the next date open with 00:00.
    std::string_view date = trimmed(text_of(date_field));
    std::size_t first = date.find('/'), second = date.rfind('/');
    if (first == std::string_view::npos || first == second)
        fail_record("a date as MM/DD/YYYY, found " + quoted(date));
    int month = whole_in(date.substr(0, first), "a month", 1, 12);
    int day = whole_in(date.substr(first + 1, second - first - 1), "a day", 1, 31);
    set_date(out, whole_in(date.substr(second + 1), "a year", 0, 9999), month, day);
    std::string_view time = trimmed(text_of(time_field));
    std::size_t colon = time.find(':');
    if (colon == std::string_view::npos)
        fail_record("a time as HH:MM, found " + quoted(time));
    out.hour = whole_in(time.substr(0, colon), "an hour", 0, 24);
    out.minute = whole_in(time.substr(colon + 1), "a minute", 0, out.hour == 24 ? 0 : 59);
    read_values(out, -9900, {"the dry bulb", "the pressure", "the albedo"});
    check_count();
}

void reader::parse_tmy2(std::string_view line, record& out)
{
    if (line.size() < 142)
        fail("a TMY2 data line of 142 characters, found " + std::to_string(line.size()));
    // Two-digit years: the typical years were taken from 1961 to 1990.
    int year = 1900 + whole_in(columns(line, 2, 3), "a two-digit year", 0, 99);
    int month = whole_in(columns(line, 4, 5), "a month", 1, 12);
    set_date(out, year, month, whole_in(columns(line, 6, 7), "a day", 1, 31));
    out.hour = whole_in(columns(line, 8, 9), "an hour", 1, 24);
    out.minute = 0;
    // Four nines mark a value missing.
    auto field = [&](std::size_t first, std::size_t last, const char* what,
                     double scale) -> std::optional<double> {
        std::string_view text = columns(line, first, last);
        if (trimmed(text) == "9999")
            return std::nullopt;
        std::optional<int> value = whole_number(text);
        if (!value)
            fail(std::string("a whole number for ") + what + " in columns " +
                 std::to_string(first) + "-" + std::to_string(last) + ", found " + quoted(text));
        return *value * scale;
    };
    out.ghi = field(18, 21, "GHI", 1);
    out.dni = field(24, 27, "DNI", 1);
    out.dhi = field(30, 33, "DHI", 1);
    out.temp_air = field(68, 71, "the dry bulb", 0.1);
    out.pressure = field(85, 88, "the pressure", 1);
    out.albedo.reset();
}

void reader::parse_nsrdb(record& out)
{
    int year = whole_of(year_field, "a year", 0, 9999);
    int month = whole_of(month_field, "a month", 1, 12);
    set_date(out, year, month, whole_of(day_field, "a day", 1, 31));
    out.hour = whole_of(hour_field, "an hour", 0, 23);
    out.minute = columns_.minute ? whole_of(minute_field, "a minute", 0, 59) : 0;
    read_values(out, -9999, {"the Temperature", "the Pressure", "the Surface Albedo"});
    check_count();
}

// The record's label in minutes on the file's own time line: for a typical year the
// leap year's calendar, where 00:00 of January 1 after other records closes the year.
long long reader::label_key(const record& r, bool after_others) const
{
    long long minutes = r.hour * 60 + r.minute;
    if (!typical_year_)
        return days_from_civil(r.year, r.month, r.day) * 1440 + minutes;
    long long key = day_of_typical_year(r.month, r.day) * 1440LL + minutes;
    return key == 0 && after_others ? 366 * 1440LL : key;
}

void reader::check_order(const record& r, std::size_t line)
{
    long long key = label_key(r, last_key_.has_value());
    if (last_key_ && key <= *last_key_)
        fail_at(line, std::string("a timestamp after the one before") +
                          (typical_year_ ? " (month, day and time, in a typical year)" : "") +
                          ", found " + (key == *last_key_ ? "it repeated" : "one earlier"));
    last_key_ = key;
}

// Reads one line into `out` (its fields only: the interval and order are the caller's);
// false at the end of the file.
bool reader::read_record(record& out)
{
    std::string_view line;
    if (!lines_.next(line))
        return false;
    if (line.empty()) {
        // Empty lines may close a file; among records they are a fault.
        std::size_t empty = lines_.number();
        while (lines_.next(line))
            if (!line.empty())
                fail_at(empty, "a record, found an empty line");
        return false;
    }
    if (format_ == file_format::tmy2) {
        parse_tmy2(line, out);
    } else {
        if (!record_.start(line))
            fail("a closing quote");
        record_.pick(wanted_, picked_);
        if (format_ == file_format::epw)
            parse_epw(out);
        else if (format_ == file_format::tmy3)
            parse_tmy3(out);
        else
            parse_nsrdb(out);
    }
    out.utc_offset = site_.utc_offset;
    return true;
}

// NSRDB files say nothing of their step: it is the one between the first two records
// (an hour for a file of one record). Typical years stamp HH:30 of each hour.
void reader::settle_nsrdb_step(const record& first, const record* second, std::size_t line)
{
    long long step = 60;
    if (second) {
        step = (days_from_civil(second->year, second->month, second->day) -
                days_from_civil(first.year, first.month, first.day)) *
                   1440 +
               (second->hour - first.hour) * 60 + (second->minute - first.minute);
        if (!divides_the_hour(step))
            fail_at(line, "a step between the first two records that divides the hour, found " +
                              std::to_string(step) + " minutes");
    }
    interval_minutes_ = static_cast<int>(step);
    typical_year_ = step == 60 && first.minute == 30;
    label_ = typical_year_ ? label_position::middle : label_position::start;
    step_settled_ = true;
}

bool reader::next(record& out)
{
    if (held_) {
        out = *held_;
        held_.reset();
        return true;
    }
    if (!read_record(out))
        return false;
    std::size_t line = lines_.number();
    if (!step_settled_) {
        record second;
        bool more = read_record(second);
        settle_nsrdb_step(out, more ? &second : nullptr, lines_.number());
        check_order(out, line);
        if (more) {
            second.interval_minutes = interval_minutes_;
            second.label = label_;
            second.typical_year = typical_year_;
            check_order(second, lines_.number());
            held_ = second;
        }
    } else {
        check_order(out, line);
    }
    out.interval_minutes = interval_minutes_;
    out.label = label_;
    out.typical_year = typical_year_;
    return true;
}

} // namespace weather
