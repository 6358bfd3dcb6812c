#include "table/writers/writers.hpp"

#include "runtime/fp.hpp"
#include "table/output/output.hpp"
#include "table/values/digits.hpp"
#include "table/values/timestamps.hpp"
#include "table/writers/number_text.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace table {

namespace {

// The columns whose value is the same in every row of a day: the site, the surface, the
// day's geometry, its calendar and its sun times (the surface's tilt and azimuth too,
// which the geometry takes from the day for every code).
bool is_daily(column c)
{
    switch (c) {
    case column::code:
    case column::latitude:
    case column::day:
    case column::tilt:
    case column::azimuth:
    case column::declination:
    case column::sunset_hour_angle:
    case column::day_length:
    case column::date:
    case column::equation_of_time:
    case column::sunrise:
    case column::sunset:
    case column::day_hours:
    // The exact sun's day
    case column::solar_noon:
    case column::sunrise_time:
    case column::sunset_time:
    case column::solar_noon_time:
    case column::polar:
        return true;
    default:
        return false;
    }
}

// The columns of a weather file's own values: few digits each, so that a year of records
// takes far fewer values than it has rows.
bool is_read(column c)
{
    switch (c) {
    case column::ghi:
    case column::dni:
    case column::dhi:
    case column::albedo:
    case column::temp_air:
    case column::pressure:
        return true;
    default:
        return false;
    }
}

// The daily columns that the exact sun gives for each instant.
bool varies_under_spa(column c)
{
    return c == column::declination || c == column::equation_of_time;
}

// A clock time of the row's day as HH:MM:SS, the second a clock shows then (as almanacs
// give the events: 11:46:04.97 is 11:46:04).
char* put_clock_text(char* out, double hours)
{
    auto seconds = static_cast<long long>(std::floor(hours * 3600.0));
    if (seconds < 0)
        seconds = 0;
    int parts[3] = {static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                    static_cast<int>(seconds % 60)};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            *out++ = ':';
        *out++ = static_cast<char>('0' + parts[i] / 10 % 10);
        *out++ = static_cast<char>('0' + parts[i] % 10);
    }
    return out;
}

// A column of the CSV or JSON form: the prefix of its value (the separator, and in JSON
// the key), the text of its last real, and for a daily column the text of its value
// in the day's rows.
struct column_slot {
    static constexpr std::size_t longest_prefix = 24; // ,"sunset_hour_angle": and less
    static constexpr std::size_t longest_daily = 16;  // "2026-02-03" with its quotes, and less

    column what;
    char prefix[longest_prefix];
    std::size_t prefix_size;
    last_float_text last;
    bool daily;
    char day_text[longest_daily];
    std::size_t day_size;
};

// One line, built in place in the output's buffer.
class line_builder {
public:
    explicit line_builder(char* at) : end_(at) {}

    void piece(std::string_view text)
    {
        std::memcpy(end_, text.data(), text.size());
        end_ += text.size();
    }

    // The prefix of a column's value, by a fixed copy (the line has room for it).
    void prefix(const column_slot& slot)
    {
        std::memcpy(end_, slot.prefix, column_slot::longest_prefix);
        end_ += slot.prefix_size;
    }

    // A real's text from its column: at most 15 characters, in a buffer of 24, so a
    // fixed 16-byte copy does (the line has room for it).
    void real(std::string_view text)
    {
        std::memcpy(end_, text.data(), 16);
        end_ += text.size();
    }

    // A text of at most 16 characters kept in a buffer of 16, by a fixed copy.
    void fixed(const char* text, std::size_t size)
    {
        std::memcpy(end_, text, 16);
        end_ += size;
    }

    void whole(std::int32_t value) { end_ = whole_text(value, end_); }

    void quoted_text(std::string_view text, bool json)
    {
        if (json)
            *end_++ = '"';
        piece(text);
        if (json)
            *end_++ = '"';
    }

    char*& end() { return end_; }

private:
    char* end_;
};

float single(double value) { return runtime::store_real4(value); }

// A compass bearing (0 to 360) as an azimuth from due south, west positive.
double south_of_bearing(double bearing) { return bearing - 180.0; }

// The surface's columns: a tracker's rotation (track only), and the tilt and azimuth of
// a tracked surface or of a fixed one; the dialogue's ns and ew surfaces are not worked
// out.
std::optional<float> surface_value(column what, const table_row& row, bool north)
{
    const solar::results& r = row.results;
    solar::tracking code = row.input.code;
    if (what == column::tracker_theta) {
        if (code != solar::tracking::track)
            return std::nullopt;
        return single(row.surface.tracker_theta);
    }
    bool tilt = what == column::surface_tilt;
    if (code == solar::tracking::fix) {
        if (tilt)
            return solar::display_degrees(r.slope, r.deg_to_rad);
        float south = solar::display_degrees(r.surface_azimuth, r.deg_to_rad);
        return north ? single(solar::bearing_from_south(south)) : south;
    }
    if (!is_tracked(code))
        return std::nullopt;
    if (tilt)
        return single(row.surface.surface_tilt);
    double bearing = row.surface.surface_azimuth;
    return single(north ? bearing : south_of_bearing(bearing));
}

// The CSV and the JSON Lines forms: the same values, the same texts of numbers.
class column_writer final : public row_writer {
public:
    column_writer(output& out, const column_options& options, bool json)
        : out_(out), north_(options.north), json_(json), site_id_(options.site_id)
    {
        bool first = true;
        for (column c : options.columns) {
            std::string prefix = first ? (json ? "{" : "") : ",";
            if (json)
                prefix += "\"" + std::string(name_of(c)) + "\":";
            column_slot& slot = slots_.emplace_back();
            slot.what = c;
            slot.daily = is_daily(c);
            std::memset(slot.prefix, 0, sizeof slot.prefix);
            std::memcpy(slot.prefix, prefix.data(), prefix.size());
            slot.prefix_size = prefix.size();
            first = false;
        }
        longest_ = slots_.size() * (column_slot::longest_prefix + longest_timestamp + 2) + 3;
        for (const column_slot& slot : slots_)
            angles_shown_ = angles_shown_ || slot.what == column::incidence ||
                            slot.what == column::zenith || slot.what == column::sun_up ||
                            slot.what == column::sun_on_surface;
        header_ = json || !options.header ? std::string() : csv_header_of(options.columns);
    }

    bool wants_position() const override
    {
        for (const column_slot& slot : slots_)
            if (slot.what == column::solar_altitude || slot.what == column::solar_azimuth)
                return true;
        return false;
    }

    bool wants_day_events() const override
    {
        for (const column_slot& slot : slots_)
            switch (slot.what) {
            case column::sunrise:
            case column::sunset:
            case column::day_hours:
            case column::solar_noon:
            case column::sunrise_time:
            case column::sunset_time:
            case column::solar_noon_time:
            case column::polar:
                return true;
            default:
                break;
            }
        return false;
    }

    void begin() override { out_.write(header_); }

    void row(const table_row& row) override
    {
        const solar::results& r = row.results;
        if (angles_shown_) {
            incidence_ = solar::display_degrees(r.incidence_angle, r.deg_to_rad);
            zenith_ = solar::display_degrees(r.zenith_angle, r.deg_to_rad);
        }
        line_builder line(out_.room(longest_));
        char* start = line.end();
        bool same_day = row.day == day_;
        day_ = row.day;
        for (column_slot& slot : slots_) {
            line.prefix(slot);
            if (slot.daily && same_day && !(row.spa && varies_under_spa(slot.what))) {
                line.fixed(slot.day_text, slot.day_size);
                continue;
            }
            char* value = line.end();
            put(slot, row, line);
            if (slot.daily) {
                // The line has room past its end for the fixed copy.
                std::memcpy(slot.day_text, value, column_slot::longest_daily);
                slot.day_size = static_cast<std::size_t>(line.end() - value);
            }
        }
        if (json_)
            line.piece(slots_.empty() ? "{}" : "}");
        line.piece("\n");
        out_.wrote(static_cast<std::size_t>(line.end() - start));
    }

    void end() override {}

private:
    void nothing(line_builder& line) const
    {
        if (json_)
            line.piece("null");
    }

    float azimuth_shown(double south) const
    {
        return single(north_ ? solar::bearing_from_south(south) : south);
    }

    void put(column_slot& slot, const table_row& row, line_builder& line)
    {
        const solar::results& r = row.results;
        auto real = [&](float value) { line.real(slot.last.of(value)); };
        auto time = [&](float value) { line.real(times_.of(value)); };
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
            return time(row.input.solar_time);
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
            return real(incidence_);
        case column::zenith:
            return real(zenith_);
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
            line.end() += 10;
            if (json_)
                line.piece("\"");
            return;
        case column::clock_time:
            if (!row.clock)
                return nothing(line);
            return time(single(row.clock_time));
        case column::equation_of_time:
            return real(single(row.equation_of_time));
        case column::solar_altitude:
            if (row.from_weather)
                return real(single(90.0 - row.weather.zenith));
            return real(single(row.sun.altitude));
        case column::solar_azimuth:
            if (row.from_weather)
                return real(azimuth_shown(row.weather.sun_azimuth));
            if (!row.sun.azimuth_known)
                return nothing(line);
            return real(azimuth_shown(row.sun.azimuth));
        case column::sunrise:
            if (!has_sunrise(row))
                return nothing(line);
            return real(single(row.sun_times.sunrise));
        case column::sunset:
            if (!has_sunset(row))
                return nothing(line);
            return real(single(row.sun_times.sunset));
        case column::day_hours:
            return real(single(row.sun_times.day_hours));
        case column::sun_up:
            return line.piece(zenith_ < 90.0f ? "1" : "0");
        case column::sun_on_surface:
            return line.piece(zenith_ < 90.0f && incidence_ < 90.0f ? "1" : "0");
        case column::timestamp:
            if (row.from_weather)
                return instant(row.weather.label, line);
            if (!row.dated || !row.clock)
                return nothing(line);
            if (json_)
                line.piece("\"");
            line.end() = put_timestamp(line.end(), row.date, row.clock_time,
                                       static_cast<int>(std::lround(row.utc_offset * 60.0)));
            if (json_)
                line.piece("\"");
            return;
        // The exact sun's day
        case column::solar_noon:
            if (row.spa && !row.spa_events.events.has_transit)
                return nothing(line);
            return real(single(row.solar_noon));
        case column::sunrise_time:
            return clock_text(line, row, has_sunrise(row), row.sun_times.sunrise);
        case column::sunset_time:
            return clock_text(line, row, has_sunset(row), row.sun_times.sunset);
        case column::solar_noon_time:
            return clock_text(line, row, !row.spa || row.spa_events.events.has_transit,
                              row.solar_noon);
        case column::polar:
            return polar_text(line, row);
        case column::tracker_theta:
        case column::surface_tilt:
        case column::surface_azimuth: {
            std::optional<float> value = surface_value(slot.what, row, north_);
            if (!value)
                return nothing(line);
            return real(*value);
        }
        case column::decomposed:
            if (!row.decomposed)
                return nothing(line);
            return line.piece(*row.decomposed ? "1" : "0");
        case column::shaded:
            return line.piece(row.shaded ? "1" : "0");
        // A weather file's values and the irradiance on the surface.
        case column::position_time:
        case column::ghi:
        case column::dni:
        case column::dhi:
        case column::albedo:
        case column::temp_air:
        case column::pressure:
        case column::dni_extra:
        case column::airmass:
        case column::poa_global:
        case column::poa_direct:
        case column::poa_sky_diffuse:
        case column::poa_ground_diffuse:
        case column::poa_isotropic:
        case column::poa_circumsolar:
        case column::poa_horizon:
            return put_weather(slot, row, line);
        case column::id:
            if (site_id_.empty())
                return nothing(line);
            return line.quoted_text(site_id_, json_);
        }
    }

    static bool has_sunrise(const table_row& row)
    {
        return row.spa ? row.spa_events.events.has_sunrise : row.sun_times.rises;
    }

    static bool has_sunset(const table_row& row)
    {
        return row.spa ? row.spa_events.events.has_sunset : row.sun_times.rises;
    }

    // An event's clock time, in the row's civil time: none without a clock.
    void clock_text(line_builder& line, const table_row& row, bool known, double hours) const
    {
        if (!known || !row.clock)
            return nothing(line);
        if (json_)
            line.piece("\"");
        line.end() = put_clock_text(line.end(), hours);
        if (json_)
            line.piece("\"");
    }

    void polar_text(line_builder& line, const table_row& row) const
    {
        bool day = false;
        if (row.spa) {
            solar::polar_state state = row.spa_events.events.polar;
            if (state == solar::polar_state::none)
                return nothing(line);
            day = state == solar::polar_state::day;
        } else {
            if (row.sun_times.rises)
                return nothing(line);
            day = row.sun_times.day_hours > 12.0;
        }
        line.quoted_text(day ? "day" : "night", json_);
    }

    // The columns of a weather file's rows, empty in every other row.
    void put_weather(column_slot& slot, const table_row& row, line_builder& line)
    {
        if (!row.from_weather)
            return nothing(line);
        if (slot.what == column::position_time)
            return instant(row.weather.position, line);
        std::optional<double> value = weather_value(slot.what, row.weather);
        if (!value)
            return nothing(line);
        line.real(is_read(slot.what) ? read_.of(single(*value)) : slot.last.of(single(*value)));
    }

    void instant(const local_instant& at, line_builder& line) const
    {
        if (json_)
            line.piece("\"");
        line.end() = put_timestamp(line.end(), at.date, at.hours, at.offset_minutes);
        if (json_)
            line.piece("\"");
    }

    output& out_;
    bool north_;
    bool json_;
    std::string site_id_; // at most longest_site_id bytes, within a column's room
    std::vector<column_slot> slots_;
    kept_float_texts<> times_; // of the time, solar_time and clock_time columns
    // Of the values a weather file gives: a year's GHI, DNI, DHI, temperature and pressure
    // take some 8,000 values between them.
    kept_float_texts<14> read_;
    bool angles_shown_ = false;
    float incidence_ = 0.0f; // the row's, in degrees as shown
    float zenith_ = 0.0f;
    std::size_t longest_ = 0;
    std::string header_;
    std::uint64_t day_ = 0; // of the last row, 0 before the first
};

} // namespace

std::optional<double> weather_value(column c, const weather_values& w)
{
    auto part = [&](double irradiance::poa_components::*member) -> std::optional<double> {
        if (!w.poa)
            return std::nullopt;
        return (*w.poa).*member;
    };
    switch (c) {
    case column::ghi:
        return w.ghi;
    case column::dni:
        return w.dni;
    case column::dhi:
        return w.dhi;
    case column::albedo:
        return w.albedo;
    case column::temp_air:
        return w.temp_air;
    case column::pressure:
        return w.pressure;
    case column::dni_extra:
        return w.dni_extra;
    case column::airmass:
        return w.air_mass;
    case column::poa_global:
        return part(&irradiance::poa_components::poa_global);
    case column::poa_direct:
        return part(&irradiance::poa_components::poa_direct);
    case column::poa_sky_diffuse:
        return part(&irradiance::poa_components::poa_sky_diffuse);
    case column::poa_ground_diffuse:
        return part(&irradiance::poa_components::poa_ground_diffuse);
    case column::poa_isotropic:
        return part(&irradiance::poa_components::poa_isotropic);
    case column::poa_circumsolar:
        return part(&irradiance::poa_components::poa_circumsolar);
    case column::poa_horizon:
        return part(&irradiance::poa_components::poa_horizon);
    default:
        return std::nullopt;
    }
}

std::string csv_header_of(const std::vector<column>& columns)
{
    std::string header;
    for (column c : columns)
        header += std::string(header.empty() ? "" : ",") + std::string(name_of(c));
    return header + "\n";
}

std::unique_ptr<row_writer> make_csv_writer(output& out, const column_options& options)
{
    return std::make_unique<column_writer>(out, options, false);
}

std::unique_ptr<row_writer> make_json_writer(output& out, const column_options& options)
{
    return std::make_unique<column_writer>(out, options, true);
}

} // namespace table
