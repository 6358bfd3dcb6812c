#include "table/rows/rows.hpp"

#include "recio/text/convert.hpp"
#include "runtime/fp.hpp"
#include "table/output/progress.hpp"
#include "table/rows/weather_rows.hpp"
#include "table/values/number.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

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
    row_maker(row_writer& writer, progress& shown, const surface_setup& surfaces,
              const spa_frame& spa)
        : writer_(writer), shown_(shown), position_(writer.wants_position()), surfaces_(surfaces),
          tracker_(solar::make_tracker(surfaces.axis)), spa_(spa)
    {
        wants_events_ = writer.wants_day_events();
    }

    void set_day(const day_key& key)
    {
        tracked_ = is_tracked(key.input.code);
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
        row_.solar_noon = 12.0 - correction_;
        offset_seconds_ = static_cast<std::int32_t>(std::lround(key.utc_offset * 3600.0));
        row_.spa = key.dated && key.clock && spa_.method == position_method::spa;
        on_grid_ = false;
        if (row_.spa)
            set_spa_day(key);
    }

    // The day of `key`, unless it is the day in hand.
    void keep_day(const day_key& key)
    {
        if (!known_ || !(key == key_))
            set_day(key);
    }

    // The day's clock times are to be those of `span`, put in order: their instants are a
    // regular grid, whose slow terms the walker follows (within 1e-6 degree of the full
    // algorithm at each instant, as spa_instants_over promises).
    void begin_grid(const clock_seconds& span)
    {
        if (!row_.spa)
            return;
        double first = static_cast<double>(key_.date_serial) * 86400.0 +
                       static_cast<double>(span.first - offset_seconds_);
        long long count = (span.last - span.first) / span.step + 1;
        double last = first + static_cast<double>((count - 1) * span.step);
        // A grid has one ΔT: a day whose UT months differ has a grid for each, split at
        // the UT midnight that begins the later month.
        double step = static_cast<double>(span.step);
        double delta_t = delta_t_at(spa_, first);
        long long before = count;
        if (delta_t_at(spa_, last) != delta_t) {
            double midnight = std::floor(last / 86400.0) * 86400.0;
            before = static_cast<long long>(std::ceil((midnight - first) / step));
        }
        grid_ = solar::spa_instants_over(first, step, before, delta_t);
        rest_ = solar::spa_instants_over(first + static_cast<double>(before) * step, step,
                                         count - before, delta_t_at(spa_, last));
        on_grid_ = true;
        kept_grid_ = nullptr;
        kept_rest_ = nullptr;
        if (memo_) {
            kept_grid_ = memo_->over(grid_.first, step, grid_.count, grid_.delta_t);
            kept_rest_ = memo_->over(rest_.first, step, rest_.count, rest_.delta_t);
            if (!kept_grid_ || !kept_rest_)
                kept_grid_ = nullptr; // walked here, both
            kept_index_ = 0;
        }
    }

    // Day grids walked once for every table that shares `memo`.
    void share_instants(std::shared_ptr<instant_memo> memo) { memo_ = std::move(memo); }

    // One row of the day at `time`: a solar time, or a clock time of the day's offset.
    void put(double time)
    {
        compute(time);
        emit();
    }

    // One row at a clock time of the zone's civil time, read in the offset in force.
    void put(double time, const zones::instant& at)
    {
        if (at.in_force.seconds != offset_seconds_) {
            offset_seconds_ = at.in_force.seconds;
            row_.utc_offset = offset_seconds_ / 3600.0;
            correction_ =
                solar::clock_to_solar(key_.longitude, row_.utc_offset, day_.equation_of_time);
        }
        put_textbook(time);
        if (row_.spa)
            put_spa(static_cast<double>(at.utc));
        emit();
    }

    // The row at `time` (a solar time, or a clock time of the day's offset), for the
    // caller to add to before emit hands it on.
    table_row& compute(double time)
    {
        put_textbook(time);
        if (row_.spa)
            put_spa(static_cast<double>(key_.date_serial) * 86400.0 + time * 3600.0 -
                    offset_seconds_);
        return row_;
    }

    // The row as the sun has it, textbook or exact: the tracked surface follows that sun.
    void emit()
    {
        if (tracked_ || surfaces_.horizon)
            place_surface(row_, surfaces_, tracker_);
        writer_.row(row_);
        shown_.count(++done_);
    }

    // A weather record's row at `time` of the day's clock. With `sun`, every column of the
    // sun is its, the surface `surface` (tracked at that sun) and the day's events `day`'s;
    // else the textbook's, the surface tracked here. `add` puts the record's part, then
    // the row is handed on.
    template <typename Add>
    void put_record(double time, const spa_row_sun* sun, const solar::tracked_surface& surface,
                    const spa_day& day, Add&& add)
    {
        if (sun) {
            row_.clock_time = time;
            row_.results = day_.base;
            row_.results.accepted = true;
            row_.spa = true;
            take_spa_day(day);
            take_spa_sun(*sun);
            row_.surface = surface;
        } else {
            compute(time);
            if (tracked_ || surfaces_.horizon)
                place_surface(row_, surfaces_, tracker_);
        }
        add(row_);
        writer_.row(row_);
        shown_.count(++done_);
    }

private:
    void put_textbook(double time)
    {
        float solar_time =
            row_.clock ? runtime::store_real4(time + correction_) : static_cast<float>(time);
        row_.input.solar_time = solar_time;
        row_.clock_time = time;
        if (row_.spa) {
            // The day's part only: the SPA sun sets every field of the time.
            row_.results = day_.base;
            row_.results.accepted = true;
            return;
        }
        row_.results = solar::compute(day_, solar_time);
        bool surfaced = tracked_ || surfaces_.horizon;
        if (position_ || surfaced)
            row_.sun = solar::find_sun_position(day_, row_.results);
    }

    void set_spa_day(const day_key& key)
    {
        solar::spa_site site{key.input.latitude, key.longitude,    spa_.elevation,
                             spa_.pressure,      spa_.temperature, spa_.refraction};
        site_ = solar::prepare_site(site);
        surface_.code = key.input.code == solar::tracking::ns   ? 1
                        : key.input.code == solar::tracking::ew ? 2
                                                                : 0;
        surface_.tilt = key.input.slope_degrees;
        surface_.azimuth = key.input.azimuth_degrees;
        if (!wants_events_)
            return; // no column shows them
        take_spa_day(events_of(key));
    }

    // The exact sun's events of the row's day, in the fields the writers read.
    void take_spa_day(const spa_day& day)
    {
        row_.spa_events = day;
        const solar::sun_events& e = row_.spa_events.events;
        row_.sun_times.rises = e.has_sunrise || e.has_sunset;
        row_.sun_times.sunrise = row_.spa_events.sunrise;
        row_.sun_times.sunset = row_.spa_events.sunset;
        row_.sun_times.day_hours = e.daylight_seconds / 3600.0;
        row_.solar_noon = row_.spa_events.transit;
    }

    // The events of a key's local day. Rows in no order (timestamps) come back to the same
    // days: the events of each are kept, as spa_day_of gives them for the same arguments.
    const spa_day& events_of(const day_key& key)
    {
        event_key at{key.date_serial, offset_seconds_, key.input.latitude, key.longitude};
        auto found = events_.find(at);
        if (found != events_.end())
            return found->second;
        if (events_.size() >= most_kept_days)
            events_.clear();
        spa_day day = spa_day_of(spa_, key.date_serial, offset_seconds_, key.input.latitude,
                                 key.longitude, knots_);
        return events_.emplace(at, day).first->second;
    }

    // The grid's next instant: kept by the memo, or walked here.
    bool next_grid_instant(solar::spa_instant& out)
    {
        if (!kept_grid_) {
            if (solar::next_instant(grid_, out))
                return true;
            grid_ = rest_;
            rest_.count = 0;
            return solar::next_instant(grid_, out);
        }
        if (kept_index_ == kept_grid_->size()) {
            kept_grid_ = std::move(kept_rest_);
            kept_rest_ = std::make_shared<const std::vector<solar::spa_instant>>();
            kept_index_ = 0;
        }
        if (kept_index_ == kept_grid_->size())
            return false;
        out = (*kept_grid_)[kept_index_++];
        return true;
    }

    // The SPA sun at `utc` in place of the textbook sun, in the fields the writers read.
    void put_spa(double utc)
    {
        solar::spa_instant instant;
        if (on_grid_)
            on_grid_ = next_grid_instant(instant);
        if (!on_grid_)
            instant = solar::spa_instant_at(utc, delta_t_at(spa_, utc), &knots_);
        take_spa_sun(spa_row_sun_at(instant, site_, surface_));
    }

    // The SPA sun of the row in place of the textbook sun, in the fields the writers read.
    void take_spa_sun(const spa_row_sun& s)
    {
        solar::results& r = row_.results;
        double k = r.deg_to_rad;
        r.zenith_angle = runtime::store_real4(s.sun.zenith * k);
        r.incidence_angle = runtime::store_real4(s.incidence * k);
        r.declination = runtime::store_real4(s.sun.declination * k);
        r.hour_angle = runtime::store_real4(s.sun.h_prime);
        double cos_zenith = std::cos(s.sun.zenith * k);
        r.rb_ratio = runtime::store_real4(std::cos(s.incidence * k) / cos_zenith);
        row_.input.solar_time = runtime::store_real4(s.solar_time);
        row_.equation_of_time = s.sun.equation_of_time;
        double south = s.sun.azimuth_from_south;
        row_.sun.altitude = s.sun.e;
        row_.sun.azimuth = south > 180.0 ? south - 360.0 : south;
        row_.sun.azimuth_known = true;
        if (tracked_ || surfaces_.horizon) {
            // The direction only a surface placed after the sun reads.
            row_.sun.cos_zenith = cos_zenith;
            row_.sun.sin_zenith = std::sin(s.sun.zenith * k);
            row_.sun.cos_azimuth = std::cos(row_.sun.azimuth * k);
        }
        row_.spa_sun = s.sun;
    }

    row_writer& writer_;
    progress& shown_;
    bool position_;
    const surface_setup& surfaces_;
    solar::single_axis_tracker tracker_;
    bool tracked_ = false; // the day's code is track or dual
    const spa_frame& spa_;
    solar::spa_site_terms site_;
    spa_surface surface_;
    std::int32_t offset_seconds_ = 0;
    using event_key = std::tuple<std::int32_t, std::int32_t, float, double>;
    static constexpr std::size_t most_kept_days = 4096;
    std::map<event_key, spa_day> events_;
    solar::spa_knots knots_; // of instants off a grid, and of the days' events
    solar::spa_instants grid_;
    solar::spa_instants rest_; // the day's instants of a later UT month, after grid_
    bool on_grid_ = false;
    std::shared_ptr<instant_memo> memo_;
    bool wants_events_ = true;         // the writer shows the day's exact events
    instant_memo::instants kept_grid_; // the grid's instants from the memo, else null
    instant_memo::instants kept_rest_;
    std::size_t kept_index_ = 0;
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

// The clock times of a range on `local_day` in the zone's civil time: those that exist,
// in time order (a time the clocks show twice comes once per offset).
void put_zone_times(row_maker& maker, const range_table& table, std::int64_t local_day)
{
    const zones::zone& zone = *table.frame.spa.zone;
    clock_seconds span = *table.frame.clock_times;
    // The clock time an instant shows, in seconds of the day.
    auto shown = [&](const zones::instant& at) {
        return at.utc + at.in_force.seconds - local_day * 86400;
    };
    if (span.single) {
        std::optional<zones::instant> at =
            single_instant(zone, table.frame.spa, local_day, span.first);
        // The time as given; one in a gap, read in one offset, shows the other side of it.
        if (at)
            maker.put(shown(*at) == span.first && !table.frame.clock_text
                          ? exact_double(decimal_text(table.times.range.from))
                          : static_cast<double>(shown(*at)) / 3600.0,
                      *at);
        return;
    }
    for (const zones::instant& at :
         zones::local_times(zone, local_day, span.first, span.last, span.step))
        maker.put(static_cast<double>(shown(at)) / 3600.0, at);
}

} // namespace

clock_seconds clock_seconds_of(const range_axis& times)
{
    auto seconds = [](const decimal& hours) {
        return static_cast<std::int64_t>(std::llround(exact_double(decimal_text(hours)) * 3600.0));
    };
    clock_seconds span;
    span.first = seconds(times.range.from);
    span.last = seconds(times.range.to);
    span.step = std::max<std::int64_t>(1, seconds(times.range.step));
    span.single = times.count == 1;
    return span;
}

std::optional<zones::instant> single_instant(const zones::zone& zone, const spa_frame& frame,
                                             std::int64_t local_day, std::int64_t seconds)
{
    zones::local_matches found = zones::local_to_utc(zone, local_day * 86400 + seconds);
    if (found.count == 1)
        return found.at[0];
    if (!frame.fold)
        return std::nullopt;
    bool later = *frame.fold == tz_fold::later;
    if (found.count > 1)
        return found.at[later ? found.count - 1 : 0];
    // In a gap: the clock time read in the offset before the change, or after it.
    const zones::offset& read_in = later ? found.gap_after : found.gap_before;
    std::int64_t utc = local_day * 86400 + seconds - read_in.seconds;
    return zones::instant{utc, zones::offset_at(zone, utc)};
}

std::string fold_fault(const zones::local_matches& found)
{
    if (found.count == 0)
        return "does not exist: the clocks skip from UTC" +
               zones::offset_text(found.gap_before.seconds) + " to UTC" +
               zones::offset_text(found.gap_after.seconds) +
               "; --tz-fold=earlier or later reads it in one of them";
    return "happens twice, at UTC" + zones::offset_text(found.at[0].in_force.seconds) +
           " and at UTC" + zones::offset_text(found.at[found.count - 1].in_force.seconds) +
           "; --tz-fold=earlier or later says which";
}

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
    row_maker maker(writer, shown, table.surfaces, table.frame.spa);
    maker.share_instants(table.instants);
    const time_frame& frame = table.frame;
    const std::vector<double> times =
        frame.clock_times ? std::vector<double>{} : kept_times(table.times, frame.clock);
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
            // A zone's day takes the offset its midnight reads in (its rows, their own).
            if (frame.spa.zone)
                day.utc_offset =
                    zones::offset_at(*frame.spa.zone, zones::day_span(*frame.spa.zone, value).begin)
                        .seconds /
                    3600.0;
            maker.set_day(key_of(day, code, frame.declination));
            if (frame.spa.zone && frame.clock_times) {
                put_zone_times(maker, table, value);
                continue;
            }
            if (frame.clock_times) {
                const clock_seconds& span = *frame.clock_times;
                maker.begin_grid(span);
                for (std::int64_t t = span.first; t <= span.last; t += span.step)
                    maker.put(static_cast<double>(t) / 3600.0);
                continue;
            }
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
    row_maker maker(writer, shown, table.surfaces, table.spa);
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
    // The weather rows work out their own sun and surface for the irradiance
    // (weather_rows), which every column of the sun shows; with --position=textbook the
    // columns are the dialogue's geometry instead, the track surfaces on the table's axis
    // at that sun. The horizon is the records' (fill).
    surface_setup surfaces;
    surfaces.axis = table.axis;
    const spa_frame textbook_sun{};
    row_maker maker(writer, shown, surfaces, textbook_sun);
    weather_record_rows rows(table);
    bool spa = table.position == position_method::spa;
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
            // The one surface of the row's columns and of its light.
            solar::tracked_surface lit = rows.surface_at_sun(s);
            spa_row_sun sun = rows.sun_with(lit.incidence);
            maker.put_record(source.time, spa ? &sun : nullptr, lit, rows.row_day(),
                             [&](table_row& row) { rows.fill(row, s, lit); });
        }
    }
    writer.end();
    return counts;
}

} // namespace table
