/*
 * Writes table rows in one of three forms: the fixed records, CSV or JSON Lines. begin writes the
 * header where the form has one, row writes one row, and end has nothing left to do. The record
 * form edits a row through a compiled format and hands the result to the output. CSV and JSON
 * share one class, which reserves room in the output's buffer, builds the line there column by
 * column and then reports the bytes used. Its columns remember the text of their last real between
 * rows, so a writer carries state from row to row.
 */
#include "table/writers.hpp"

#include "recio/statement.hpp"
#include "runtime/fp.hpp"
#include "solar/record_fields.hpp"
#include "solar/results_layout.hpp"
#include "table/output.hpp"
#include "table/record_items.hpp"
#include "table/timestamps.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace table {

namespace {

// Has no choice of columns: a row's code, input and results go through the solar record layout. It
// refers to the output without owning it.
class records_writer final : public row_writer {
public:
    explicit records_writer(output& out) : out_(out) {}

    bool wants_position() const override { return false; }

    void begin() override { out_.write(recio::format_record(solar::header_format, {})); }

    void row(const table_row& row) override
    {
        solar::record_fields fields =
            solar::make_record_fields(code_name(row.input.code), row.input, row.results);
        auto items = record_items(fields);
        out_.write(data_.edit(items));
    }

    void end() override {}

private:
    output& out_;
    recio::record_format data_{solar::data_format}; // compiled once for every row
};

// The text of a column's last value: most columns of a table repeat from one row to
// the next (the site for every row, the declination for every time of a day), and the
// shortest text of a real costs more than the row's other work.
class real_text {
public:
    std::string_view of(float value)
    {
        // Compared as bits, not as floats: 0 and -0 are equal but have different texts, and a NaN
        // would never match itself and be formatted anew for each row.
        auto bits = std::bit_cast<std::uint32_t>(value);
        if (!known_ || bits != bits_) {
            // Without a format argument to_chars gives the shortest text that reads back to the
            // same float. It fits the buffer for any float, so the error code is not looked at.
            size_ = static_cast<std::size_t>(std::to_chars(text_, text_ + sizeof text_, value).ptr -
                                             text_);
            bits_ = bits;
            known_ = true;
        }
        // Points into this object's buffer, so it holds only until the next call with another
        // value.
        return {text_, size_};
    }

private:
    char text_[24];
    std::size_t size_ = 0;
    std::uint32_t bits_ = 0;
    // Needed because bits_ starts as the bits of 0.0: without it a first value of 0 would pass for
    // known and give an empty text.
    bool known_ = false;
};

// A column of the CSV or JSON form: what comes before its value (the separator, and in
// JSON the key), and the text of its last real.
struct column_slot {
    column what;
    std::string before;
    real_text last;
};

// One line, built in place in the output's buffer.
class line_builder {
public:
    // Nothing here checks for space; the caller must have reserved the longest possible line
    // first.
    explicit line_builder(char* at) : end_(at) {}

    void piece(std::string_view text)
    {
        std::memcpy(end_, text.data(), text.size());
        end_ += text.size();
    }

    // A real's text from its column: at most 15 characters, in a buffer of 24, so a
    // fixed 16-byte copy does (the line has room for it).
    void real(std::string_view text)
    {
        // The bytes copied beyond the text's size are scratch: the next piece overwrites them, or
        // they lie past the length reported at the end.
        std::memcpy(end_, text.data(), 16);
        end_ += text.size();
    }

    // Sixteen bytes are enough for any value, the longest being -2147483648 with 11 characters.
    void whole(std::int32_t value) { end_ = std::to_chars(end_, end_ + 16, value).ptr; }

    // Adds quotes but escapes nothing, so the text must not need escaping in either form.
    void quoted_text(std::string_view text, bool json)
    {
        if (json)
            *end_++ = '"';
        piece(text);
        if (json)
            *end_++ = '"';
    }

    // A reference, so that code writing straight into the buffer can move the end itself.
    char*& end() { return end_; }

private:
    char* end_;
};

float single(double value) { return runtime::store_real4(value); }

// The CSV and the JSON Lines forms: the same values, the same texts of numbers.
class column_writer final : public row_writer {
public:
    column_writer(output& out, const column_options& options, bool json)
        : out_(out), north_(options.north), json_(json)
    {
        bool first = true;
        for (column c : options.columns) {
            // The separator belongs to the value after it, and the first one opens the JSON
            // object: {"code": is followed by ,"latitude": in the next slot.
            std::string before = first ? (json ? "{" : "") : ",";
            if (json)
                before += "\"" + std::string(name_of(c)) + "\":";
            slots_.push_back({c, before, {}});
            first = false;
        }
        // An upper bound for a line, worked out once. A value is allowed the longest timestamp, 32
        // characters, and two quotes, which also covers the 16-byte copy of a real. A column with
        // a longer value would need this raised.
        for (const column_slot& slot : slots_)
            longest_ += slot.before.size() + longest_timestamp + 2;
        // Room for the closing brace and the line end, or for {} and the line end when there are
        // no columns.
        longest_ += 3;
        header_ = json ? std::string() : csv_header_of(options.columns);
    }

    bool wants_position() const override
    {
        // Only these two columns read the row's sun position. Another column that uses row.sun
        // must be added here, or the writer will not ask for the position.
        for (const column_slot& slot : slots_)
            if (slot.what == column::solar_altitude || slot.what == column::solar_azimuth)
                return true;
        return false;
    }

    void begin() override { out_.write(header_); }

    void row(const table_row& row) override
    {
        // The pointer is good for longest_ bytes; the output learns how many were really used from
        // the call to wrote below.
        line_builder line(out_.room(longest_));
        char* start = line.end();
        for (column_slot& slot : slots_) {
            line.piece(slot.before);
            put(slot, row, line);
        }
        // With columns, the first slot's prefix has already written the opening brace.
        if (json_)
            line.piece(slots_.empty() ? "{}" : "}");
        line.piece("\n");
        out_.wrote(static_cast<std::size_t>(line.end() - start));
    }

    void end() override {}

private:
    void nothing(line_builder& line) const
    {
        // In CSV a missing value is an empty field: only its separator is written.
        if (json_)
            line.piece("null");
    }

    double degrees(float radians, const table_row& row) const
    {
        return solar::display_degrees(radians, row.results.deg_to_rad);
    }

    float azimuth_shown(double south) const
    {
        return single(north_ ? solar::bearing_from_south(south) : south);
    }

    void put(column_slot& slot, const table_row& row, line_builder& line) const
    {
        const solar::results& r = row.results;
        // Goes through this column's own cache, so a changing time does not push out the
        // latitude's text.
        auto real = [&](float value) { line.real(slot.last.of(value)); };
        switch (slot.what) {
        case column::code:
            line.quoted_text(code_name(row.input.code), json_);
            return;
        case column::latitude:
            return real(row.input.latitude);
        case column::day:
            return real(row.input.day_number);
        case column::time:
        case column::solar_time:
            // The same value under two names; each column still keeps its own text.
            return real(row.input.solar_time);
        case column::tilt:
            return real(solar::display_degrees(r.slope, r.deg_to_rad));
        case column::azimuth: {
            float south = solar::display_degrees(r.surface_azimuth, r.deg_to_rad);
            return real(north_ ? azimuth_shown(south) : south);
        }
        case column::declination:
            return real(solar::display_degrees(r.declination, r.deg_to_rad));
        case column::sunset_hour_angle:
            return real(r.sunset_hour_angle);
        case column::incidence:
            return real(solar::display_degrees(r.incidence_angle, r.deg_to_rad));
        case column::zenith:
            return real(solar::display_degrees(r.zenith_angle, r.deg_to_rad));
        case column::rb:
            return real(r.rb_ratio);
        case column::day_length:
            return line.whole(r.day_length);
        case column::date:
            if (!row.dated)
                return nothing(line);
            if (json_)
                line.piece("\"");
            put_date(line.end(), row.date);
            // put_date leaves the pointer to the caller; its text is always ten characters,
            // YYYY-MM-DD.
            line.end() += 10;
            if (json_)
                line.piece("\"");
            return;
        case column::clock_time:
            if (!row.clock)
                return nothing(line);
            return real(single(row.clock_time));
        case column::equation_of_time:
            return real(single(row.equation_of_time));
        case column::solar_altitude:
            return real(single(row.sun.altitude));
        case column::solar_azimuth:
            if (!row.sun.azimuth_known)
                return nothing(line);
            return real(azimuth_shown(row.sun.azimuth));
        case column::sunrise:
            // Without a sunrise both event columns stay empty, while day_hours below is still
            // written.
            if (!row.sun_times.rises)
                return nothing(line);
            return real(single(row.sun_times.sunrise));
        case column::sunset:
            if (!row.sun_times.rises)
                return nothing(line);
            return real(single(row.sun_times.sunset));
        case column::day_hours:
            return real(single(row.sun_times.day_hours));
        case column::sun_up:
            return line.piece(sun_up(row) ? "1" : "0");
        case column::sun_on_surface:
            // The incidence angle alone is not enough: at zenith 100 and incidence 30 the surface
            // faces a sun that is below the horizon, and the result is 0.
            return line.piece(sun_up(row) && degrees(r.incidence_angle, row) < 90.0 ? "1" : "0");
        case column::timestamp:
            // A timestamp needs both parts; with only a date or only a clock the value is missing.
            if (!row.dated || !row.clock)
                return nothing(line);
            if (json_)
                line.piece("\"");
            // Hours to whole minutes, 5.75 to 345. Rounded, since a product just below a whole
            // number would lose a minute if cut off.
            line.end() = put_timestamp(line.end(), row.date, row.clock_time,
                                       static_cast<int>(std::lround(row.utc_offset * 60.0)));
            if (json_)
                line.piece("\"");
            return;
        }
    }

    bool sun_up(const table_row& row) const
    {
        // Exactly 90 degrees counts as not up. The test uses the same conversion to degrees as the
        // zenith column.
        return degrees(row.results.zenith_angle, row) < 90.0;
    }

    output& out_;
    bool north_;
    bool json_;
    std::vector<column_slot> slots_;
    std::size_t longest_ = 0;
    std::string header_;
};

} // namespace

std::string csv_header_of(const std::vector<column>& columns)
{
    std::string header;
    // An empty header marks the first name, which gets no comma. An empty list gives a bare line
    // end.
    for (column c : columns)
        header += std::string(header.empty() ? "" : ",") + std::string(name_of(c));
    return header + "\n";
}

// The writer keeps a reference to out, which must therefore outlive it; the same holds for the two
// below.
std::unique_ptr<row_writer> make_records_writer(output& out)
{
    return std::make_unique<records_writer>(out);
}

// The last argument chooses the form: false for CSV, true for JSON Lines.
std::unique_ptr<row_writer> make_csv_writer(output& out, const column_options& options)
{
    return std::make_unique<column_writer>(out, options, false);
}

std::unique_ptr<row_writer> make_json_writer(output& out, const column_options& options)
{
    return std::make_unique<column_writer>(out, options, true);
}

} // namespace table
