#include "zones/zone.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace zones {

namespace {

constexpr std::int64_t day_seconds = 86400;
// No offset of any zone, past or present, reaches 26 hours either way; a local clock
// time is therefore within this much of every instant that shows it.
constexpr std::int64_t reach = 2 * day_seconds;
// The probe's sampling interval. Transitions are at whole seconds, and no two changes
// of (offset, dst, abbreviation) in the database come closer than this, so each interval
// holds at most one change and bisecting it finds that change to the second. The closest
// pair in tzdata 2025b (zdump -v of every zone, 1800 to 2100) is Africa/Freetown's of
// 1939, 95 h 40 min apart; the next are a week apart. Six hours leaves room for more.
constexpr std::int64_t probe_step = 6 * 3600;
constexpr std::int64_t earliest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t latest = std::numeric_limits<std::int64_t>::max();

offset make_offset(std::int32_t seconds, bool is_dst, std::string_view abbreviation)
{
    offset o;
    o.seconds = seconds;
    o.is_dst = is_dst;
    auto n = std::min(abbreviation.size(), o.abbreviation.size() - 1);
    std::copy_n(abbreviation.data(), n, o.abbreviation.data());
    return o;
}

std::int64_t year_start(int year)
{
    using namespace std::chrono;
    return sys_seconds{sys_days{std::chrono::year{year} / January / 1}}.time_since_epoch().count();
}

bool digits(std::string_view s)
{
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number_of(std::string_view s)
{
    int n = 0;
    for (char c : s) {
        n = n * 10 + (c - '0');
    }
    return n;
}

// "UTC", "UTC+5", "UTC-07", "UTC+05:30": the offset in seconds, or why the text is none.
struct fixed_parse {
    std::optional<std::int32_t> seconds;
    std::string error;
};

fixed_parse parse_fixed(std::string_view name)
{
    if (name == "UTC") {
        return {0, {}};
    }
    std::string bad = "'" + std::string(name) +
                      "' is not an offset: write UTC+H, UTC-HH or UTC+HH:MM, from UTC-12 to UTC+14";
    auto rest = name.substr(3);
    if (rest.empty() || (rest[0] != '+' && rest[0] != '-')) {
        return {std::nullopt, bad};
    }
    bool negative = rest[0] == '-';
    rest.remove_prefix(1);
    auto colon = rest.find(':');
    auto hours = rest.substr(0, colon);
    auto minutes =
        colon == std::string_view::npos ? std::string_view{"00"} : rest.substr(colon + 1);
    if (!digits(hours) || hours.size() > 2 || !digits(minutes) || minutes.size() != 2 ||
        number_of(minutes) > 59) {
        return {std::nullopt, bad};
    }
    int total = number_of(hours) * 60 + number_of(minutes);
    if (total > (negative ? 12 * 60 : 14 * 60)) {
        return {std::nullopt, bad};
    }
    return {(negative ? -total : total) * 60, {}};
}

// A zone name of the database's alphabet: components of letters, digits, '_', '-' and
// '+' (no '.', so no ".."), none empty, none leading with '-', no leading '/'. Nothing
// else can reach a file outside the zone directory.
bool is_zone_name(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/') {
        return false;
    }
    auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '+' || c == '/';
    };
    if (!std::all_of(name.begin(), name.end(), allowed)) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        auto slash = name.find('/', start);
        auto part = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (part.empty() || part.front() == '-') {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

std::string zone_directory()
{
    const char* dir = std::getenv("TZDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
}

// glibc takes a TZ it cannot read for UTC without a word: only a file that begins as
// a compiled zone does is given to it.
bool is_zone_file(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    char magic[4] = {};
    bool ok =
        std::fread(magic, 1, sizeof magic, f) == sizeof magic && std::memcmp(magic, "TZif", 4) == 0;
    std::fclose(f);
    return ok;
}

// TZ names the zone file while it lives, and is put back as it was after.
class tz_setting {
public:
    explicit tz_setting(const std::string& path)
    {
        if (const char* old = std::getenv("TZ")) {
            saved_ = old;
        }
        setenv("TZ", (":" + path).c_str(), 1);
        tzset();
    }
    tz_setting(const tz_setting&) = delete;
    tz_setting& operator=(const tz_setting&) = delete;
    ~tz_setting()
    {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

offset probe(std::int64_t utc)
{
    std::time_t t = static_cast<std::time_t>(utc);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) {
        return make_offset(0, false, "UTC");
    }
    return make_offset(static_cast<std::int32_t>(tm.tm_gmtoff), tm.tm_isdst > 0,
                       tm.tm_zone != nullptr ? tm.tm_zone : "");
}

// The changes within [begin, end) under the TZ in force.
void probe_transitions(zone& z)
{
    z.before = probe(z.span_begin);
    offset last = z.before;
    for (std::int64_t t = z.span_begin; t < z.span_end; t += probe_step) {
        std::int64_t next = std::min(t + probe_step, z.span_end);
        offset there = probe(next);
        if (there == last) {
            continue;
        }
        std::int64_t lo = t; // still `last`
        std::int64_t hi = next;
        while (hi - lo > 1) {
            std::int64_t mid = lo + (hi - lo) / 2;
            (probe(mid) == last ? lo : hi) = mid;
        }
        z.transitions.push_back({hi, probe(hi)});
        last = there;
    }
}

// The period `utc` falls in: 0 before the first change, k from the k-th on.
std::size_t period_of(const zone& z, std::int64_t utc)
{
    auto it = std::upper_bound(z.transitions.begin(), z.transitions.end(), utc,
                               [](std::int64_t t, const transition& tr) { return t < tr.utc; });
    return static_cast<std::size_t>(it - z.transitions.begin());
}

std::int64_t period_begin(const zone& z, std::size_t k)
{
    return k == 0 ? earliest : z.transitions[k - 1].utc;
}

std::int64_t period_end(const zone& z, std::size_t k)
{
    return k == z.transitions.size() ? latest : z.transitions[k].utc;
}

const offset& period_offset(const zone& z, std::size_t k)
{
    return k == 0 ? z.before : z.transitions[k - 1].now;
}

// The first instant at which the clocks read `local` or later.
std::int64_t first_reading(const zone& z, std::int64_t local)
{
    std::size_t last = period_of(z, local + reach);
    for (std::size_t k = period_of(z, local - reach); k <= last; ++k) {
        std::int64_t t = std::max(period_begin(z, k), local - period_offset(z, k).seconds);
        if (t < period_end(z, k)) {
            return t;
        }
    }
    return local - period_offset(z, last).seconds;
}

} // namespace

bool operator==(const offset& a, const offset& b)
{
    return a.seconds == b.seconds && a.is_dst == b.is_dst && a.abbreviation == b.abbreviation;
}

std::string_view abbreviation_of(const offset& o) { return o.abbreviation.data(); }

opened_zone open_zone(std::string_view name, int first_year, int last_year)
{
    if (first_year < first_supported_year || last_year > last_supported_year ||
        first_year > last_year) {
        return {std::nullopt, "years " + std::to_string(first_year) + " to " +
                                  std::to_string(last_year) + " are not within -2000 to 6000"};
    }
    zone z;
    z.name = std::string(name);
    z.span_begin = year_start(first_year) - reach;
    z.span_end = year_start(last_year + 1) + reach;
    if (name.substr(0, 3) == "UTC" && (name.size() == 3 || name[3] == '+' || name[3] == '-')) {
        auto fixed = parse_fixed(name);
        if (!fixed.seconds) {
            return {std::nullopt, fixed.error};
        }
        z.before = make_offset(*fixed.seconds, false,
                               *fixed.seconds == 0 ? "UTC" : "UTC" + offset_text(*fixed.seconds));
        return {std::move(z), {}};
    }
    // The right/ zones count leap seconds in their instants; this scale has none.
    if (!is_zone_name(name) || name.substr(0, 6) == "right/") {
        return {std::nullopt, "'" + std::string(name) + "' is not a time zone name"};
    }
    std::string dir = zone_directory();
    std::string path = dir + "/" + std::string(name);
    if (!is_zone_file(path)) {
        return {std::nullopt, "no time zone '" + std::string(name) + "' in " + dir};
    }
    tz_setting tz(path);
    probe_transitions(z);
    return {std::move(z), {}};
}

const offset& offset_at(const zone& z, std::int64_t utc)
{
    return period_offset(z, period_of(z, utc));
}

local_matches local_to_utc(const zone& z, std::int64_t local)
{
    local_matches m;
    std::size_t last = period_of(z, local + reach);
    for (std::size_t k = period_of(z, local - reach); k <= last && m.count < m.at.size(); ++k) {
        const offset& o = period_offset(z, k);
        std::int64_t t = local - o.seconds;
        if (t >= period_begin(z, k) && t < period_end(z, k)) {
            m.at[m.count++] = {t, o};
        } else if (k > 0 && t < period_begin(z, k) &&
                   local - period_offset(z, k - 1).seconds >= period_begin(z, k)) {
            // Too early in the new offset, too late in the old: the clocks skipped it.
            m.gap_before = period_offset(z, k - 1);
            m.gap_after = o;
        }
    }
    return m;
}

std::vector<instant> local_times(const zone& z, std::int64_t local_day, std::int64_t first,
                                 std::int64_t last, std::int64_t step)
{
    std::vector<instant> out;
    if (step <= 0) {
        return out;
    }
    for (std::int64_t s = first; s <= last; s += step) {
        auto m = local_to_utc(z, local_day * day_seconds + s);
        out.insert(out.end(), m.at.begin(), m.at.begin() + static_cast<std::ptrdiff_t>(m.count));
    }
    // Each offset's clock times come in order already; the repeated hour's second
    // pass belongs after the first.
    std::stable_sort(out.begin(), out.end(),
                     [](const instant& a, const instant& b) { return a.utc < b.utc; });
    return out;
}

utc_interval day_span(const zone& z, std::int64_t local_day)
{
    return {first_reading(z, local_day * day_seconds),
            first_reading(z, (local_day + 1) * day_seconds)};
}

std::string offset_text(std::int32_t seconds)
{
    char sign = seconds < 0 ? '-' : '+';
    std::int64_t a = seconds < 0 ? -std::int64_t{seconds} : std::int64_t{seconds};
    char text[32];
    if (a % 60 == 0) {
        std::snprintf(text, sizeof text, "%c%02d:%02d", sign, int(a / 3600), int(a / 60 % 60));
    } else {
        std::snprintf(text, sizeof text, "%c%02d:%02d:%02d", sign, int(a / 3600), int(a / 60 % 60),
                      int(a % 60));
    }
    return text;
}

offset_cursor cursor_on(const zone& z)
{
    offset_cursor c;
    c.z = &z;
    return c;
}

void move_to(offset_cursor& c, std::int64_t utc)
{
    std::size_t k = period_of(*c.z, utc);
    c.current = &period_offset(*c.z, k);
    c.begin = period_begin(*c.z, k);
    c.end = period_end(*c.z, k);
}

} // namespace zones
