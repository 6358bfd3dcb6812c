// Hourly and sub-hourly weather files (EPW, TMY3, TMY2, NSRDB PSM3/PSM4 CSV), read one
// record at a time from a byte source. The format is told by the file's content, never
// its name. Every fault in the file ends the reading with a read_error whose text is
// "FILE:LINE: expected ...", for the caller to print and exit 2.
#pragma once

#include "weather/fields.hpp"
#include "weather/lines.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace weather {

enum class file_format { epw, tmy3, tmy2, nsrdb };

// Where a record's label sits in the interval it stands for.
enum class label_position { end, start, middle };

// The site as the file's header gives it; what the header lacks stays empty, so that
// the caller can ask for it on the command line.
struct site {
    std::string name;
    std::optional<double> latitude;     // degrees, north +
    std::optional<double> longitude;    // degrees, east +
    std::optional<double> utc_offset;   // hours, of the timestamps
    std::optional<double> local_offset; // hours, of the site's standard time, where given
    std::optional<double> elevation;    // metres
};

// One record. The label is the file's own: hour 0 to 24 with minute 0 to 59, where
// 24:00 is the end of that date (as TMY3 and EPW write it) and 00:00 the start.
struct record {
    int year = 0; // as written; in a typical year the months come from different years
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    std::optional<double> utc_offset; // hours, of the label
    int interval_minutes = 60;        // divides the hour
    label_position label = label_position::end;
    // The years are the file's own and ordered on month, day and time alone: a typical
    // year, whose months come from different years (every EPW, whose year the format
    // calls informational, TMY2, TMY3, and an NSRDB file stamping HH:30 of each hour).
    bool typical_year = false;
    // W/m² (the same number as Wh/m² for an hourly record); absent where the file
    // marks the value missing or leaves it empty.
    std::optional<double> ghi;
    std::optional<double> dni;
    std::optional<double> dhi;
    std::optional<double> albedo;
    std::optional<double> temp_air; // dry bulb, °C
    std::optional<double> pressure; // mbar
};

// The streaming reader: the header is read by open, the records by next, one line
// buffer of bounded size for the whole file. Both throw read_error. An NSRDB file's
// first two records are read at once, for the step between them, so that a fault of
// the second is told when the first is asked for.
class reader {
public:
    reader(byte_source& in, std::string file_name);

    file_format format() const { return format_; }
    const weather::site& site() const { return site_; }
    // The file has GHI but neither DNI nor DHI columns: the caller must decompose.
    bool ghi_only() const { return ghi_only_; }

    // The next record into `out`; false at the end of the file.
    bool next(record& out);

private:
    // Field numbers (from 0) of the values in a delimited record.
    struct column_set {
        std::optional<std::size_t> year, month, day, hour, minute, date, time;
        std::optional<std::size_t> ghi, dni, dhi, albedo, temp_air, pressure;
    };

    // What a record's fields are read for.
    enum field_role : std::size_t {
        year_field,
        month_field,
        day_field,
        hour_field,
        minute_field,
        date_field,
        time_field,
        ghi_field,
        dni_field,
        dhi_field,
        albedo_field,
        temp_air_field,
        pressure_field,
        field_roles
    };

    [[noreturn]] void fail(const std::string& expected) const;
    [[noreturn]] void fail_record(const std::string& expected);
    [[noreturn]] void refuse(const picked_field& field, const std::string& expected);
    void check_count();
    [[noreturn]] void fail_at(std::size_t line, const std::string& expected) const;
    std::string header_line(std::string_view expected);
    void read_header();
    void set_site(std::size_t line, std::string_view latitude, std::string_view longitude,
                  std::string_view offset, std::string_view elevation);
    void read_epw_header(std::string_view first);
    void read_tmy3_header(std::string_view first, std::string_view second);
    void read_tmy2_header(std::string_view first);
    void read_nsrdb_header(std::string_view first);
    void read_nsrdb_columns(std::string_view names);
    void read_names(std::string_view line);
    bool read_record(record& out);
    void plan_fields();
    std::string_view text_of(field_role role) const;
    std::optional<double> number_of(field_role role, std::string_view what);
    int whole_in(std::string_view field, std::string_view what, int low, int high);
    int whole_of(field_role role, std::string_view what, int low, int high);
    void set_date(record& out, int year, int month, int day);
    void parse_epw(record& out);
    struct air_names {
        const char* temperature;
        const char* pressure;
        const char* albedo;
    };
    void read_values(record& out, double missing, const air_names& names);
    void parse_tmy3(record& out);
    void parse_tmy2(std::string_view line, record& out);
    void parse_nsrdb(record& out);
    long long label_key(const record& r, bool after_others) const;
    void check_order(const record& r, std::size_t line);
    void settle_nsrdb_step(const record& first, const record* second, std::size_t line);

    line_source lines_;
    std::string file_;
    file_format format_ = file_format::epw;
    weather::site site_;
    column_set columns_;
    std::vector<std::string> names_;        // the column names of a delimited file
    std::size_t least_fields_ = 0;          // the fields a delimited record must have
    field_list fields_;                     // of a header line
    record_fields record_;                  // of a record line
    std::vector<wanted_field> wanted_;      // by column
    picked_field picked_[field_roles] = {}; // of the record line, by role
    bool has_[field_roles] = {};            // whether the file has the role's column
    int interval_minutes_ = 60;
    label_position label_ = label_position::end;
    bool typical_year_ = false;
    bool step_settled_ = true;
    bool ghi_only_ = false;
    std::optional<long long> last_key_;
    std::optional<record> held_; // read ahead to settle the step
};

// Opens a weather file on a byte source (a file, standard input, a text in memory) and
// reads its header.
reader open(byte_source& in, std::string file_name);

} // namespace weather
