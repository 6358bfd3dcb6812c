/*
 * Turns the bytes of a CSV file into checked input sets, stopping at the first fault.
 * read_csv_sets feeds pieces of the file to record_splitter, which cuts them into records and
 * passes those to set_reader. That class checks the header, then converts and stores one row per
 * record, and for a chart tracks which input varies. It reports faults through the splitter, so
 * messages share one NAME:LINE form. At the end of the file the splitter has to be ended before
 * the reader, as it may still hold a last record.
 */
#include "table/csv_input.hpp"

#include "platform/fd.hpp"
#include "table/errors.hpp"
#include "table/number.hpp"
#include "table/rows.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace table {

namespace {

constexpr std::size_t field_count = 6;
constexpr std::size_t longest_field = 256;
constexpr std::array<std::string_view, field_count> column_names = {"code", "latitude", "day",
                                                                    "time", "tilt",     "azimuth"};

// The values index both column_names and the fields of a record, so this order, column_names and
// csv_input_header must change together.
enum column : std::size_t {
    code_column,
    latitude_column,
    day_column,
    time_column,
    tilt_column,
    azimuth_column
};

// Splits the characters into records of fields, RFC 4180 style.
class record_splitter {
public:
    explicit record_splitter(const csv_options& options) : options_(options) {}

    // Feeds characters; complete records go to `take`.
    template <typename Take> void feed(std::string_view bytes, Take&& take)
    {
        for (char c : bytes)
            step(c, take);
    }

    // Hands on a last record that lacks its line end. After a final line feed nothing is pending
    // and no record is made, while input ending in a comma still owes one empty field.
    template <typename Take> void end(Take&& take)
    {
        // An open quote takes in all that follows, so the message names the line where the record
        // began.
        if (state_ == state::quoted)
            fail_at(record_line_, "a quoted field is not closed");
        if (state_ != state::field_start || !fields_.empty() || !field_.empty())
            finish_record(take);
    }

    [[noreturn]] void fail_at(long line, const std::string& why) const
    {
        refuse(options_.name + ":" + std::to_string(line) + ": " + why);
    }

private:
    // State and field last between calls of feed(), so a record may straddle two pieces. In
    // quote_in_quoted the next character tells whether the quote closed the field or was the first
    // of a doubled pair.
    enum class state { field_start, plain, quoted, quote_in_quoted, after_quoted_cr };

    // Cases that use up the character return. Those that break share the code below, where a comma
    // ends the field, a line feed ends the record and anything else is stored.
    template <typename Take> void step(char c, Take& take)
    {
        switch (state_) {
        case state::quoted:
            if (c == '"')
                state_ = state::quote_in_quoted;
            else
                append(c);
            if (c == '\n')
                ++line_;
            return;
        case state::quote_in_quoted:
            // A doubled quote stands for one, so "a""b" is stored as a"b.
            if (c == '"') {
                append(c);
                state_ = state::quoted;
                return;
            }
            // The CR of a CR LF after a closing quote is dropped here and never enters the field;
            // a line feed has to follow.
            if (c == '\r') {
                state_ = state::after_quoted_cr;
                return;
            }
            if (c != ',' && c != '\n')
                fail_at(line_, "a character after a closing quote");
            break;
        case state::after_quoted_cr:
            if (c != '\n')
                fail_at(line_, "a character after a closing quote");
            break;
        case state::field_start:
            if (c == '"') {
                quoted_ = true;
                state_ = state::quoted;
                return;
            }
            break;
        case state::plain:
            break;
        }
        if (c == ',') {
            finish_field();
            state_ = state::field_start;
        } else if (c == '\n') {
            finish_record(take);
            ++line_;
            record_line_ = line_;
            state_ = state::field_start;
        } else {
            append(c);
            state_ = state::plain;
        }
    }

    void append(char c)
    {
        // 256 characters pass and the next is refused, which bounds the memory a field can take.
        if (field_.size() == longest_field)
            fail_at(record_line_,
                    "a field of more than " + std::to_string(longest_field) + " characters");
        field_ += c;
    }

    void finish_field()
    {
        fields_.push_back(field_);
        field_.clear();
        quoted_ = false;
    }

    template <typename Take> void finish_record(Take& take)
    {
        // In an unquoted field the CR of CR LF was stored like any other character and is removed
        // here. In a quoted field it is data and stays.
        if (!quoted_ && state_ != state::quote_in_quoted && !field_.empty() &&
            field_.back() == '\r')
            field_.pop_back();
        // A line of just two quotes, or just a comma, is not blank. This is worked out before
        // finish_field(), which clears the field and quoted_.
        bool blank = fields_.empty() && field_.empty() && !quoted_ &&
                     state_ != state::quote_in_quoted && state_ != state::after_quoted_cr;
        finish_field();
        take(record_line_, fields_, blank);
        fields_.clear();
    }

    const csv_options& options_;
    state state_ = state::field_start;
    std::string field_;
    bool quoted_ = false;
    std::vector<std::string> fields_;
    long line_ = 1;
    long record_line_ = 1;
};

// Turns records into input sets, checking each field.
class set_reader {
public:
    set_reader(const csv_options& options, const record_splitter& splitter, csv_sets& sets)
        : options_(options), splitter_(splitter), sets_(sets)
    {
    }

    void take(long line, const std::vector<std::string>& fields, bool blank)
    {
        // Remembered rather than refused, because an empty line is an error just when a record
        // follows it.
        if (blank) {
            if (!first_blank_)
                first_blank_ = line;
            return;
        }
        if (first_blank_)
            splitter_.fail_at(*first_blank_, "an empty line");
        if (!header_seen_) {
            check_header(line, fields);
            header_seen_ = true;
            return;
        }
        if (fields.size() != field_count)
            splitter_.fail_at(line, std::to_string(fields.size()) + " fields, not " +
                                        std::to_string(field_count) + " (" +
                                        std::string(csv_input_header) + ")");
        if (sets_.rows.size() == most_rows)
            splitter_.fail_at(line, "more than " + std::to_string(most_rows) + " rows");
        solar::input_set set = read_set(line, fields);
        if (options_.chart)
            check_chart(line, set);
        sets_.rows.push_back(set);
    }

    void end()
    {
        if (!header_seen_)
            refuse(options_.name + ": no header line (" + std::string(csv_input_header) + ")");
        if (!options_.chart)
            return;
        // Also refuses a chart of no rows or one row, where nothing can vary. check_chart() has
        // already refused rows where both vary, so past this test one flag is set.
        if (!day_varies_ && !time_varies_)
            refuse(options_.name + ": the chart needs exactly one of the day and the time to vary");
        const extent& varying = time_varies_ ? times_ : days_;
        sets_.course = {time_varies_, varying.low, varying.high};
    }

private:
    [[noreturn]] void fail(long line, column at, const std::string& why) const
    {
        splitter_.fail_at(line, std::string(column_names[at]) + ": " + why);
    }

    void check_header(long line, const std::vector<std::string>& fields) const
    {
        // Names must match exactly and in order. The size is compared first and stops the loop, so
        // a short record is not indexed past its end.
        bool same = fields.size() == field_count;
        for (std::size_t i = 0; same && i < field_count; ++i)
            same = fields[i] == column_names[i];
        if (!same)
            splitter_.fail_at(line, "the header line is not " + std::string(csv_input_header));
    }

    float number(long line, column at, const std::string& text, bounds limits) const
    {
        if (text.empty())
            fail(line, at, "the field is empty");
        number_reading reading = read_bounded(text, limits);
        if (!reading.fault.empty())
            fail(line, at, reading.fault);
        return reading.value;
    }

    solar::input_set read_set(long line, const std::vector<std::string>& fields) const
    {
        // Stays unknown when none of the three names matches, which is how a bad code is found.
        solar::tracking code = solar::tracking::unknown;
        for (auto known : {solar::tracking::ns, solar::tracking::ew, solar::tracking::fix})
            if (fields[code_column] == code_name(known))
                code = known;
        if (code == solar::tracking::unknown)
            fail(line, code_column, quoted(fields[code_column]) + " is not ns, ew or fix");
        float latitude = number(line, latitude_column, fields[latitude_column], latitude_bounds);
        float day = number(line, day_column, fields[day_column], day_bounds);
        float time = number(line, time_column, fields[time_column], time_bounds);
        float tilt = 0.0f;
        float azimuth = 0.0f;
        bool fixed = code == solar::tracking::fix;
        // For ns and ew an empty tilt or azimuth becomes 0, but one that is given must still be
        // within its bounds. For fix, number() refuses an empty field.
        if (fixed || !fields[tilt_column].empty())
            tilt = number(line, tilt_column, fields[tilt_column], tilt_bounds);
        if (fixed || !fields[azimuth_column].empty())
            azimuth = number(line, azimuth_column, fields[azimuth_column], azimuth_bounds);
        return row_input(code, latitude, day, time, tilt, azimuth);
    }

    // One site and one fixed surface; the time or the day varies, not both.
    void check_chart(long line, const solar::input_set& set)
    {
        if (!first_) {
            first_ = set;
            first_line_ = line;
        }
        // The first fix row may follow ns or ew rows, whose tilt and azimuth are not compared, so
        // it is kept apart from first_.
        if (set.code == solar::tracking::fix && !first_fixed_) {
            first_fixed_ = set;
            first_fixed_line_ = line;
        }
        const solar::input_set& first = *first_;
        if (set.latitude != first.latitude)
            fail(line, latitude_column,
                 "differs from line " + std::to_string(first_line_) + ": a chart has one site");
        if (set.code == solar::tracking::fix) {
            if (set.slope_degrees != first_fixed_->slope_degrees)
                fail(line, tilt_column,
                     "differs from line " + std::to_string(first_fixed_line_) +
                         ": a chart has one fixed surface");
            if (set.azimuth_degrees != first_fixed_->azimuth_degrees)
                fail(line, azimuth_column,
                     "differs from line " + std::to_string(first_fixed_line_) +
                         ": a chart has one fixed surface");
        }
        // Compared with the first row, not the previous one, and never reset: after day 80 at 12,
        // a row of day 81 at 12 sets day_varies_, and a later one of day 80 at 13 is refused.
        day_varies_ = day_varies_ || set.day_number != first.day_number;
        time_varies_ = time_varies_ || set.solar_time != first.solar_time;
        if (day_varies_ && time_varies_)
            splitter_.fail_at(line, "the day and the time both vary from line " +
                                        std::to_string(first_line_) +
                                        ": a chart follows one of them");
        days_.take(set.day_number);
        times_.take(set.solar_time);
    }

    struct extent {
        float low = 0.0f;
        float high = 0.0f;
        bool any = false;

        void take(float value)
        {
            // The first value sets both ends, as the initial zeros are not readings: 9, 6, 15
            // gives 6 to 15.
            low = any ? std::min(low, value) : value;
            high = any ? std::max(high, value) : value;
            any = true;
        }
    };

    const csv_options& options_;
    const record_splitter& splitter_;
    csv_sets& sets_;
    bool header_seen_ = false;
    std::optional<long> first_blank_;
    std::optional<solar::input_set> first_;
    std::optional<solar::input_set> first_fixed_;
    long first_line_ = 0;
    long first_fixed_line_ = 0;
    bool day_varies_ = false;
    bool time_varies_ = false;
    extent days_;
    extent times_;
};

} // namespace

csv_sets read_csv_sets(int fd, const csv_options& options)
{
    csv_sets sets;
    record_splitter splitter(options);
    set_reader reader(options, splitter, sets);
    auto take = [&](long line, const std::vector<std::string>& fields, bool blank) {
        reader.take(line, fields, blank);
    };
    char bytes[64 * 1024];
    for (;;) {
        // A negative result carries the error number, and 0 is the end of the input.
        long got = platform::read_some(fd, bytes, sizeof bytes);
        if (got < 0)
            throw file_failure{options.name, static_cast<int>(-got)};
        if (got == 0)
            break;
        splitter.feed(std::string_view(bytes, static_cast<std::size_t>(got)), take);
    }
    splitter.end(take);
    reader.end();
    return sets;
}

} // namespace table
