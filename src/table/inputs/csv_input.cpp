/*
 * Reads a CSV file in pieces and turns it into checked rows, holding no more text than the record
 * at hand. Characters go from read_pieces through a state machine that cuts records, and each
 * finished record goes to a reader that takes the first for the header and later ones for rows.
 * The reader in turn sets how many fields the splitter lets through. With a zone, each row is also
 * moved onto the zone's clock, which may reopen the zone for more years. Any refusal leaves by
 * exception, so a caller gets all the rows or none.
 */
#include "table/inputs/csv_input.hpp"

#include "table/inputs/chart_rows.hpp"

#include "platform/fd.hpp"
#include "table/rows/rows.hpp"
#include "table/values/clock_text.hpp"
#include "table/values/dates.hpp"
#include "table/values/errors.hpp"
#include "table/values/number.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace table {

namespace {

constexpr std::size_t longest_field = 256;

// The columns a header may name, in the order the records take them: six always (day
// or date third), then the optional ones.
enum column : std::size_t {
    // The values serve as indexes: the first six into a record's fields and all of them into
    // column_names. The optional ones are looked up through position_, as their place varies.
    code_column,
    latitude_column,
    day_column,
    time_column,
    tilt_column,
    azimuth_column,
    longitude_column,
    utc_offset_column,
    // Doubles as the mark of an unknown name in check_header.
    column_count
};

constexpr std::size_t required_count = 6;
constexpr std::array<std::string_view, column_count> column_names = {
    "code", "latitude", "day", "time", "tilt", "azimuth", "longitude", "utc_offset"};

// Splits the characters into records of fields, RFC 4180 style.
class record_splitter {
public:
    // Keeps a reference, so the options must outlive the splitter.
    explicit record_splitter(const csv_options& options) : options_(options) {}

    // At most `count` fields a line; the refusal of more.
    void limit_fields(std::size_t count, std::string why)
    {
        most_fields_ = count;
        too_many_ = std::move(why);
    }

    // Feeds characters; complete records go to `take`.
    template <typename Take> void feed(std::string_view bytes, Take&& take)
    {
        for (char c : bytes)
            step(c, take);
    }

    template <typename Take> void end(Take&& take)
    {
        if (state_ == state::quoted)
            fail_at(record_line_, "a quoted field is not closed");
        // Handles a last line without a line end. After a final LF the state is field_start with
        // nothing held, so no extra record comes; after a final comma fields_ is not empty, and
        // the record ends with an empty field.
        if (state_ != state::field_start || !fields_.empty() || !field_.empty())
            finish_record(take);
    }

    [[noreturn]] void fail_at(long line, const std::string& why) const
    {
        refuse(options_.name + ":" + std::to_string(line) + ": " + why);
    }

private:
    // quote_in_quoted means a quote was met inside a quoted field, and the next character tells
    // whether it closed the field or was the first of a doubled pair.
    enum class state { field_start, plain, quoted, quote_in_quoted, after_quoted_cr };

    template <typename Take> void step(char c, Take& take)
    {
        switch (state_) {
        case state::quoted:
            if (c == '"')
                state_ = state::quote_in_quoted;
            else
                append(c);
            // A line break inside quotes is data, yet it still counts as a line, so that later
            // records are numbered as an editor shows them. record_line_ stays at the line where
            // this record began.
            if (c == '\n')
                ++line_;
            return;
        case state::quote_in_quoted:
            // A doubled quote stands for one: "a""b" in the file becomes a"b in the field.
            if (c == '"') {
                append(c);
                state_ = state::quoted;
                return;
            }
            // This CR is not stored. It must belong to a CR LF, which the next character has to
            // prove.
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
            // A quote opens a quoted field at the field's start alone; further on, in the plain
            // state, it is kept like any other character.
            if (c == '"') {
                quoted_ = true;
                state_ = state::quoted;
                return;
            }
            break;
        case state::plain:
            break;
        }
        // Reached from the unquoted states, and after a closing quote with a comma or LF; the
        // other cases have returned or failed above.
        if (c == ',') {
            finish_field();
            state_ = state::field_start;
        } else if (c == '\n') {
            // The record goes out before line_ moves on, so it is reported under the line it began
            // on.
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
        // Tested before the character is added: the 256th is taken and the 257th refused, which
        // bounds memory even when a quote is left open over a long file.
        if (field_.size() == longest_field)
            fail_at(record_line_,
                    "a field of more than " + std::to_string(longest_field) + " characters");
        field_ += c;
    }

    // A line with more fields than the header allows is refused at the field past
    // them, so that its memory stays that of one field.
    void finish_field()
    {
        if (fields_.size() == most_fields_)
            fail_at(record_line_, too_many_);
        fields_.push_back(field_);
        field_.clear();
        quoted_ = false;
    }

    template <typename Take> void finish_record(Take& take)
    {
        // In an unquoted field the CR of a CR LF was stored as data, and is dropped here. A CR
        // within quotes belongs to the field and stays.
        if (!quoted_ && state_ != state::quote_in_quoted && !field_.empty() &&
            field_.back() == '\r')
            field_.pop_back();
        // Worked out after the CR is dropped, so a line of CR LF alone is blank, and before
        // finish_field clears quoted_, so a line holding just "" is not.
        bool blank = fields_.empty() && field_.empty() && !quoted_ &&
                     state_ != state::quote_in_quoted && state_ != state::after_quoted_cr;
        // The last field has no comma to finish it. A blank line therefore also reaches take with
        // one empty field, and the flag tells the two apart.
        finish_field();
        take(record_line_, fields_, blank);
        fields_.clear();
    }

    const csv_options& options_;
    std::size_t most_fields_ = column_count;
    std::string too_many_;
    state state_ = state::field_start;
    std::string field_;
    bool quoted_ = false;
    std::vector<std::string> fields_;
    // line_ is the line being read, record_line_ the one where the current record began; they part
    // when a quoted field spans lines.
    long line_ = 1;
    long record_line_ = 1;
};

std::string header_text()
{
    std::string text;
    for (std::size_t i = 0; i < required_count; ++i)
        text += std::string(i == 0 ? "" : ",") + std::string(column_names[i]);
    return text;
}

// Turns records into input sets, checking each field.
class set_reader {
public:
    set_reader(const csv_options& options, record_splitter& splitter, csv_sets& sets)
        : options_(options), splitter_(splitter), sets_(sets), clock_(options.spa)
    {
        // Set before any character is fed, so that a header with too many fields is refused as a
        // bad header and not with an empty message.
        splitter_.limit_fields(column_count, "the header line is not " + header_text() +
                                                 " (with longitude, utc_offset)");
    }

    void take(long line, const std::vector<std::string>& fields, bool blank)
    {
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
            // From here the splitter itself stops a line with too many fields, so the count test
            // below is left to catch those with too few.
            splitter_.limit_fields(field_count_, "more than " + std::to_string(field_count_) +
                                                     " fields (" + header_line_ + ")");
            return;
        }
        if (fields.size() != field_count_)
            splitter_.fail_at(line, std::to_string(fields.size()) + " fields, not " +
                                        std::to_string(field_count_) + " (" + header_line_ + ")");
        if (sets_.rows.size() == most_rows)
            splitter_.fail_at(line, "more than " + std::to_string(most_rows) + " rows");
        // The chart check needs converted values, so 40 and 40.0 count as the same latitude.
        row_source set = read_set(line, fields);
        if (options_.chart) {
            std::string fault = chart_.take(line, set);
            if (!fault.empty())
                splitter_.fail_at(line, fault);
        }
        sets_.rows.push_back(set);
    }

    void end()
    {
        // No record with fields came at all: the input was empty or held blank lines only.
        if (!header_seen_)
            refuse(options_.name + ": no header line (" + header_text() + ")");
        if (!options_.chart)
            return;
        // Can be judged only now, since any later row might still have made the day or the time
        // vary. A single row always ends here with no course.
        std::optional<chart_course> course = chart_.course();
        if (!course)
            refuse(options_.name + ": " + std::string(one_input_varies));
        sets_.course = *course;
    }

    const zone_clock& clock() const { return clock_; }

private:
    [[noreturn]] void fail(long line, std::string_view at, const std::string& why) const
    {
        splitter_.fail_at(line, std::string(at) + ": " + why);
    }

    [[noreturn]] void fail(long line, column at, const std::string& why) const
    {
        // Messages name the column as the file's header does, date or day.
        fail(line, at == day_column && dated_ ? "date" : column_names[at], why);
    }

    // code,latitude,day|date,time,tilt,azimuth, then longitude and utc_offset, each once
    // and in any order.
    void check_header(long line, const std::vector<std::string>& fields)
    {
        // Once `same` is false both loops stop, and the size test comes first so that the first
        // six fields are there to be read.
        bool same = fields.size() >= required_count;
        for (std::size_t i = 0; same && i < required_count; ++i)
            same = fields[i] == column_names[i] || (i == day_column && fields[i] == "date");
        for (std::size_t i = required_count; same && i < fields.size(); ++i) {
            std::size_t at = fields[i] == "longitude"    ? longitude_column
                             : fields[i] == "utc_offset" ? utc_offset_column
                                                         : column_count;
            // The test for column_count must come first, as position_ has no such element. A
            // position already set means the name came twice. With utc_offset and then longitude
            // after the six, their positions become 6 and 7.
            same = at != column_count && !position_[at];
            if (same)
                position_[at] = i;
        }
        if (!same)
            splitter_.fail_at(line, "the header line is not " + header_text() +
                                        " (with longitude, utc_offset)");
        // Must be set before the fail below and before any row, since both the messages and
        // read_day depend on it.
        dated_ = fields[day_column] == "date";
        if (options_.spa.zone && !dated_)
            fail(line, day_column,
                 "--tz needs dates (a date column): daylight saving depends on the day");
        field_count_ = fields.size();
        for (std::size_t i = 0; i < fields.size(); ++i)
            header_line_ += (i == 0 ? "" : ",") + fields[i];
    }

    number_reading checked(long line, column at, std::string_view text, bounds limits) const
    {
        if (text.empty())
            fail(line, at, "the field is empty");
        number_reading reading = read_bounded(text, limits);
        if (!reading.fault.empty())
            fail(line, at, reading.fault);
        return reading;
    }

    float number(long line, column at, std::string_view text, bounds limits) const
    {
        return checked(line, at, text, limits).value;
    }

    // A longitude or UTC offset: the column's when it has one, else the command line's.
    double site_value(long line, column at, const std::vector<std::string>& fields,
                      const std::optional<double>& given) const
    {
        // A column that is absent and a field that is empty are treated alike: both fall back to
        // the command line's value.
        std::string_view text =
            position_[at] ? trimmed(fields[*position_[at]]) : std::string_view();
        if (text.empty()) {
            // Clock times cannot do without a longitude or an offset, so a missing one is refused;
            // otherwise 0 stands in for it.
            if (options_.clock && !given)
                fail(line, at,
                     std::string("the clock time needs one (a value here, or --") +
                         (at == longitude_column ? "longitude" : "utc-offset") + ")");
            return given.value_or(0.0);
        }
        // Both branches serve to validate. The value returned is read from the text again as a
        // double, whatever the precision of the checked reading.
        if (at == utc_offset_column) {
            number_reading reading = read_utc_offset(text);
            if (!reading.fault.empty())
                fail(line, at, reading.fault);
        } else {
            checked(line, at, text, longitude_bounds);
        }
        return exact_double(text);
    }

    void read_day(long line, std::string_view text, row_source& set) const
    {
        if (dated_) {
            std::optional<civil_date> date = parse_date(text);
            if (!date)
                fail(line, day_column, text.empty() ? "the field is empty" : date_fault(text));
            set_row_date(set, *date);
            return;
        }
        // The limits are tested first, so a day that is both out of range and fractional is
        // reported as out of range.
        set.day = number(line, day_column, text, day_bounds);
        if (!is_whole(text))
            fail(line, day_column, quoted(text) + " is not a whole number of days");
    }

    row_source read_set(long line, const std::vector<std::string>& fields)
    {
        solar::tracking code = code_named(fields[code_column]);
        if (code == solar::tracking::unknown)
            fail(line, code_column, quoted(fields[code_column]) + " is not ns, ew or fix");
        row_source set;
        set.code = code;
        set.latitude =
            number(line, latitude_column, trimmed(fields[latitude_column]), latitude_bounds);
        // The first six fields are read in column order, so of several faults among them the
        // leftmost is reported.
        read_day(line, trimmed(fields[day_column]), set);
        std::string_view time = trimmed(fields[time_column]);
        read_time(line, time, set);
        bool fixed = code == solar::tracking::fix;
        std::string_view tilt = trimmed(fields[tilt_column]);
        // For ns and ew a tilt or azimuth may be empty, but one that is given is still checked,
        // although its value is dropped below.
        if (fixed || !tilt.empty())
            set.tilt = number(line, tilt_column, tilt, tilt_bounds);
        std::string_view azimuth = trimmed(fields[azimuth_column]);
        if (fixed || !azimuth.empty()) {
            if (azimuth.empty())
                fail(line, azimuth_column, "the field is empty");
            number_reading reading = read_azimuth(azimuth, options_.north);
            if (!reading.fault.empty())
                fail(line, azimuth_column, reading.fault);
            set.azimuth = reading.value;
        }
        // Rows of ns and ew end with zeros whatever the file held, so they carry no leftover
        // surface.
        if (!fixed) {
            set.tilt = 0.0f;
            set.azimuth = 0.0f;
        }
        set.longitude = site_value(line, longitude_column, fields, options_.longitude);
        // place_in_zone works on the date and time already in `set`, so it has to follow read_day
        // and read_time. It sets the offset too, which is why the command line's is not consulted
        // here.
        if (options_.spa.zone)
            place_in_zone(line, time, fields, set);
        else
            set.utc_offset = site_value(line, utc_offset_column, fields, options_.utc_offset);
        return set;
    }

    // Hours, or a clock time HH:MM[:SS] as -t takes it.
    void read_time(long line, std::string_view text, row_source& set) const
    {
        set.clock = options_.clock;
        if (looks_like_clock(text)) {
            std::optional<std::int64_t> seconds = clock_seconds_of_text(text);
            if (!seconds)
                fail(line, time_column, clock_fault(text));
            // A clock time is held in hours: 13:30 is 48600 seconds and becomes 13.5.
            set.time = static_cast<double>(*seconds) / 3600.0;
            return;
        }
        set.time = number(line, time_column, text, time_bounds);
        // number() has checked the limits but returns a float, which near 13 hours moves in steps
        // of about 0.003 seconds. A clock time keeps the double, since place() splits it into
        // whole seconds.
        if (options_.clock)
            set.time = exact_double(text);
    }

    // With --tz: the zone's civil time, or the instant of the row's own utc_offset.
    void place_in_zone(long line, std::string_view time, const std::vector<std::string>& fields,
                       row_source& set)
    {
        std::string_view text = position_[utc_offset_column]
                                    ? trimmed(fields[*position_[utc_offset_column]])
                                    : std::string_view();
        // Left empty, it tells place() to read the time as the zone's civil time; an offset makes
        // the row an instant instead.
        std::optional<std::int32_t> offset;
        if (!text.empty()) {
            number_reading reading = read_utc_offset(text);
            if (!reading.fault.empty())
                fail(line, utc_offset_column, reading.fault);
            // Rounded to whole seconds, not cut: 5.75 hours gives 20700.
            offset = static_cast<std::int32_t>(std::lround(exact_double(text) * 3600.0));
        }
        std::string date(10, ' ');
        put_date(date.data(), date_of(set.date_serial));
        std::string fault = clock_.place(set, offset);
        if (!fault.empty())
            fail(line, time_column, quoted(time) + " on " + date + " " + fault);
    }

    const csv_options& options_;
    record_splitter& splitter_;
    csv_sets& sets_;
    bool header_seen_ = false;
    bool dated_ = false;
    std::size_t field_count_ = required_count;
    std::string header_line_;
    // Filled for the optional columns alone; the first six sit at their own enum value.
    std::array<std::optional<std::size_t>, column_count> position_{};
    std::optional<long> first_blank_;
    chart_rows chart_; // with csv_options::chart
    zone_clock clock_; // with a zone
};

constexpr std::int64_t day_seconds = 86400;

// Days from 1970-01-01 of `local` seconds on a clock, rounded down.
std::int64_t day_of_local(std::int64_t local)
{
    // Plain division rounds toward zero and would put the last second of 1969 on day 0. Here -1
    // gives -(86400 / 86400) = -1, and -86400 gives -(172799 / 86400) = -1 as well.
    return local >= 0 ? local / day_seconds : -((-local + day_seconds - 1) / day_seconds);
}

} // namespace

const zones::zone& zone_clock::covering(int year)
{
    // A year beyond the supported ones is served by the nearest supported year, and so does not
    // cause a new read for each such row.
    year = std::clamp(year, zones::first_supported_year, zones::last_supported_year);
    const zones::zone& held = *spa_.zone;
    // The years the zone was read for (open_zone adds two days on each side: every clock
    // time of those years lies within a day of the instant it names).
    auto year_of = [](std::int64_t utc) { return date_of(day_of_local(utc)).year; };
    int first_held = year_of(held.span_begin + 2 * day_seconds);
    // The end of the span is taken as exclusive, hence the extra second: without it the last held
    // year would come out one too high.
    int last_held = year_of(held.span_end - 2 * day_seconds - 1);
    if (year >= first_held && year <= last_held)
        return held;
    // Read for twice the years each time the rows leave them, so that rows of many years
    // read the zone a few times, not once a year.
    int width = last_held - first_held + 1;
    // The held years are kept and the range grows on the side that was missed. With 2020 to 2021
    // held, a row of 2022 extends it to 2023, and one of 2030 to 2030.
    int first = year < first_held ? std::min(year, first_held - width) : first_held;
    int last = year > last_held ? std::max(year, last_held + width) : last_held;
    zones::opened_zone opened =
        zones::open_zone(held.name, std::max(first, zones::first_supported_year),
                         std::min(last, zones::last_supported_year));
    if (!opened.value) // the name opened once already
        refuse("--tz: " + opened.error);
    // Replaces the zone that `held` refers to, so held must not be used after this. A reference
    // from an earlier call may be dead too, which is why place() asks again for each row.
    spa_.zone = std::make_shared<const zones::zone>(std::move(*opened.value));
    return *spa_.zone;
}

std::string zone_clock::place(row_source& row, std::optional<std::int32_t> offset_seconds)
{
    const zones::zone& zone = covering(date_of(row.date_serial).year);
    // The whole seconds of the clock, and a fraction of one a timestamp may have.
    double clock_seconds = row.time * 3600.0;
    // Hours times 3600 can land a hair under a whole second; the small addition keeps
    // 43199.9999999 from becoming 43199. The fraction could then be slightly negative, so it is
    // held at 0.
    auto whole = static_cast<std::int64_t>(std::floor(clock_seconds + 1e-6));
    double fraction = std::max(0.0, clock_seconds - static_cast<double>(whole));
    // Seconds since 1970-01-01 as the clock reads them, with no offset removed: 06:00 on
    // 1970-01-02 is 86400 + 21600 = 108000.
    std::int64_t local = row.date_serial * day_seconds + whole;
    std::optional<zones::instant> at;
    if (offset_seconds) {
        std::int64_t utc = local - *offset_seconds;
        // The row's own offset fixes the instant and is then done with; the offset kept is the one
        // the zone has at that instant.
        at = zones::instant{utc, zones::offset_at(zone, utc)};
    } else {
        at = single_instant(zone, spa_, row.date_serial, whole);
        // The row has not been touched yet, so a refusal leaves it as it was read.
        if (!at)
            return fold_fault(zones::local_to_utc(zone, local));
    }
    row.utc_offset = at->in_force.seconds / 3600.0;
    // The instant turned back into the zone's clock. It equals `local` when the clocks do show the
    // time as written.
    std::int64_t shown = at->utc + at->in_force.seconds;
    if (shown == local)
        return {}; // the time as given
    // An instant of another offset, or a time in a gap read in one offset: the date and
    // time the clocks show.
    std::int64_t day = day_of_local(shown);
    set_row_date(row, date_of(day));
    row.time = (static_cast<double>(shown - day * day_seconds) + fraction) / 3600.0;
    return {};
}

void read_pieces(int fd, const std::string& name, const std::function<void(std::string_view)>& take)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    std::string start; // the first bytes, until they show whether a mark is there
    bool started = false;
    char bytes[64 * 1024];
    for (;;) {
        // A negative result carries the error number with its sign turned, and 0 is the end of the
        // input.
        long got = platform::read_some(fd, bytes, sizeof bytes);
        if (got < 0)
            throw file_failure{name, static_cast<int>(-got)};
        std::string_view piece(bytes, static_cast<std::size_t>(got));
        if (!started) {
            start.append(piece);
            // A read may end inside the mark. While the bytes so far could still begin it, more
            // are awaited; at the end of the input they are passed on as they are. Empty input
            // thus gives `take` one empty piece.
            if (start.size() < mark.size() && got != 0 && mark.starts_with(std::string_view(start)))
                continue;
            started = true;
            std::string_view first(start);
            if (first.starts_with(mark))
                first.remove_prefix(mark.size());
            take(first);
            start = std::string();
        } else if (got != 0) {
            take(piece);
        }
        if (got == 0)
            return;
    }
}

csv_sets read_csv_sets(int fd, const csv_options& options)
{
    csv_sets sets;
    record_splitter splitter(options);
    // Built after the splitter, whose field limit its constructor sets, and before any character
    // is fed.
    set_reader reader(options, splitter, sets);
    auto take = [&](long line, const std::vector<std::string>& fields, bool blank) {
        reader.take(line, fields, blank);
    };
    read_pieces(fd, options.name, [&](std::string_view bytes) { splitter.feed(bytes, take); });
    // The splitter must end first: it may still hold the last row, which the reader needs before
    // it judges the header and the course.
    splitter.end(take);
    reader.end();
    // Fetched after the last row, because placing a row may have replaced the zone with one of
    // more years.
    sets.zone = reader.clock().zone();
    return sets;
}

} // namespace table
