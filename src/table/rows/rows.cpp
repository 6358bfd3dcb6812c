#include "table/rows/rows.hpp"

#include "recio/text/convert.hpp"
#include "runtime/fp.hpp"
#include "table/output/progress.hpp"
#include "table/rows/weather_rows.hpp"
#include "table/values/number.hpp"

#include <charconv>
#include <cstring>
#include <stdexcept>

namespace table {

namespace {

// A range of times of at most this many values is converted once and reused for
// every code and day; a longer one is walked again each time (its memory stays flat).
constexpr std::uint64_t most_kept_times = 65536;

// A time of a range: as the dialogue converts it typed, or, as a clock time, the double
// nearest to its exact value, which the conversion to solar time starts from.
double time_value(std::string_view text, bool clock)
{
    if (!clock)
        return range_value(text);
    return exact_double(text);
}

std::vector<double> kept_times(const range_axis& axis, bool clock)
{
    std::vector<double> values;
    if (axis.count > most_kept_times)
        return values;
    values.reserve(axis.count);
    range_walk walk(axis.range);
    for (std::uint64_t i = 0; i < axis.count; ++i, walk.advance())
        values.push_back(time_value(walk.text(), clock));
    return values;
}

template <typename Real> bool same(Real a, Real b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether two input sets make one day (everything but the solar time), by the bits so
// that a zero's sign counts.
bool same_day(const solar::input_set& a, const solar::input_set& b)
{
    return a.code == b.code && same(a.latitude, b.latitude) && same(a.day_number, b.day_number) &&
           same(a.slope_degrees, b.slope_degrees) && same(a.azimuth_degrees, b.azimuth_degrees) &&
           a.declination == b.declination;
}

// What makes one day of a table: its rows share the geometry's day part, the equation
// of time and the clock's correction, and sunrise and sunset.
struct day_key {
    solar::input_set input; // its solar_time is 0
    double longitude = 0.0;
    double utc_offset = 0.0;
    std::int32_t date_serial = 0;
    bool dated = false;
    bool clock = false;

    // By the bits, so that a zero's sign counts.
    bool operator==(const day_key& other) const
    {
        return same_day(input, other.input) && same(longitude, other.longitude) &&
               same(utc_offset, other.utc_offset) && date_serial == other.date_serial &&
               dated == other.dated && clock == other.clock;
    }
};

// Computes the rows of one day after another and hands them on.
class row_maker {
public:
    row_maker(row_writer& writer, progress& shown)
        : writer_(writer), shown_(shown), position_(writer.wants_position())
    {
    }

    void set_day(const day_key& key)
    {
        day_ = solar::compute_day(key.input);
        key_ = key;
        known_ = true;
        row_.input = key.input;
        ++row_.day;
        row_.equation_of_time = day_.equation_of_time;
        row_.dated = key.dated;
        if (key.dated)
            row_.date = date_of(key.date_serial);
        row_.clock = key.clock;
        row_.utc_offset = key.utc_offset;
        correction_ =
            key.clock ? solar::clock_to_solar(key.longitude, key.utc_offset, day_.equation_of_time)
                      : 0.0;
        row_.sun_times = solar::find_sun_times(day_.base);
        if (key.clock && row_.sun_times.rises) {
            row_.sun_times.sunrise -= correction_;
            row_.sun_times.sunset -= correction_;
        }
    }

    // The day of `key`, unless it is the day in hand.
    void keep_day(const day_key& key)
    {
        if (!known_ || !(key == key_))
            set_day(key);
    }

    // One row of the day at `time`: a solar time, or a clock time.
    void put(double time)
    {
        compute(time);
        emit();
    }

    // The row at `time`, for the caller to add to before emit hands it on.
    table_row& compute(double time)
    {
        float solar_time =
            row_.clock ? runtime::store_real4(time + correction_) : static_cast<float>(time);
        row_.input.solar_time = solar_time;
        row_.results = solar::compute(day_, solar_time);
        if (position_)
            row_.sun = solar::find_sun_position(day_, row_.results);
        row_.clock_time = time;
        return row_;
    }

    void emit()
    {
        writer_.row(row_);
        shown_.count(++done_);
    }

private:
    row_writer& writer_;
    progress& shown_;
    bool position_;
    solar::day_geometry day_;
    day_key key_;
    bool known_ = false;
    double correction_ = 0.0;
    table_row row_;
    std::uint64_t done_ = 0;
};

day_key key_of(const row_source& source, solar::tracking code, solar::declination_method method)
{
    day_key key;
    key.input = row_input(code, source.latitude, source.day, 0.0f, source.tilt, source.azimuth);
    key.input.declination = method;
    key.clock = source.clock;
    if (source.clock) {
        key.longitude = source.longitude;
        key.utc_offset = source.utc_offset;
    }
    key.dated = source.dated;
    key.date_serial = source.date_serial;
    return key;
}

} // namespace

row_source site_row(const range_table& table)
{
    row_source row;
    row.latitude = table.latitude;
    row.tilt = table.tilt;
    row.azimuth = table.azimuth;
    return row;
}

void set_row_date(row_source& row, const civil_date& date)
{
    row.dated = true;
    row.date_serial = static_cast<std::int32_t>(serial_of(date));
    row.day = static_cast<float>(day_of_year(date));
}

std::uint64_t row_count(const range_table& table)
{
    return table.codes.size() * table.days.count * table.times.count;
}

float range_value(std::string_view text)
{
    // The values of a range lie between its checked ends, so their texts always convert.
    float value = 0.0f;
    if (recio::real_from_text(text, value) != 0)
        throw std::logic_error("a range value that does not convert");
    return value;
}

solar::input_set row_input(solar::tracking code, float latitude, float day, float time, float tilt,
                           float azimuth)
{
    bool fixed = code == solar::tracking::fix;
    return {code, latitude, day, fixed ? tilt : 0.0f, fixed ? azimuth : 0.0f, time};
}

void write_rows(const range_table& table, row_writer& writer, progress& shown)
{
    row_maker maker(writer, shown);
    const time_frame& frame = table.frame;
    const std::vector<double> times = kept_times(table.times, frame.clock);
    row_source day = site_row(table); // of the rows of each day in turn
    day.clock = frame.clock;
    day.longitude = frame.longitude;
    day.utc_offset = frame.utc_offset;
    writer.begin();
    for (solar::tracking code : table.codes) {
        for (std::uint64_t d = 0; d < table.days.count; ++d) {
            std::int64_t value = table.days.first + static_cast<std::int64_t>(d) * table.days.step;
            if (table.days.dated)
                set_row_date(day, date_of(value));
            else
                day.day = static_cast<float>(value);
            maker.set_day(key_of(day, code, frame.declination));
            if (!times.empty()) {
                for (double time : times)
                    maker.put(time);
                continue;
            }
            range_walk walk(table.times.range);
            for (std::uint64_t t = 0; t < table.times.count; ++t, walk.advance())
                maker.put(time_value(walk.text(), frame.clock));
        }
    }
    writer.end();
}

std::uint64_t source_count(const source_table& table)
{
    return table.feed ? table.fed : table.rows.size();
}

void each_source(const source_table& table, const std::function<void(const row_source&)>& take)
{
    if (table.feed) {
        table.feed->each(take);
        return;
    }
    for (const row_source& source : table.rows)
        take(source);
}

void write_rows(const source_table& table, row_writer& writer, progress& shown)
{
    row_maker maker(writer, shown);
    writer.begin();
    auto put_all = [&](std::optional<solar::tracking> code) {
        each_source(table, [&](const row_source& source) {
            maker.keep_day(key_of(source, code.value_or(source.code), table.declination));
            maker.put(source.time);
        });
    };
    if (table.codes.empty())
        put_all(std::nullopt);
    for (solar::tracking code : table.codes)
        put_all(code);
    writer.end();
}

// Rows from a weather file: record after record, each on every surface, so that the file
// is read once and in flat memory.
weather_counts write_rows(weather::reader& records, const weather_table& table, row_writer& writer,
                          progress& shown)
{
    row_maker maker(writer, shown);
    weather_record_rows rows(table);
    weather_counts counts;
    weather::record record;
    writer.begin();
    while (records.next(record)) {
        ++counts.records;
        if (!rows.take(record))
            ++counts.missing;
        for (std::size_t s = 0; s < table.surfaces.size(); ++s) {
            row_source source = rows.source(table.surfaces[s]);
            maker.keep_day(key_of(source, source.code, table.declination));
            table_row& row = maker.compute(source.time);
            row.from_weather = true;
            rows.fill(row.weather, s);
            maker.emit();
        }
    }
    writer.end();
    return counts;
}

} // namespace table
