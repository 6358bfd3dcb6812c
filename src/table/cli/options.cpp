/*
 * Turns the command line into a request, or refuses it with a message that names what is at fault.
 * read_given collects the last text of each option in a given_values without judging it;
 * request_parts then lets a chain of functions fill one request and picks the branch for a weather
 * file, CSV sets, timestamps, the present instant, a sun path or a table of ranges. The order of
 * the chain matters, since later steps read the format, clock and azimuth origin set by earlier
 * ones. With --sites the reading is put off and done afresh for each site.
 */
#include "table/cli/options.hpp"

#include "table/rows/chart_course.hpp"
#include "table/values/clock_text.hpp"
#include "table/values/digits.hpp"
#include "table/values/errors.hpp"
#include "table/values/number.hpp"
#include "table/values/timestamps.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace table {

namespace {

// The order is part of the logic. A value of this enum is the index of the option's row in
// option_forms and of its text in given_values, so an option must stand at the same place here and
// in that table. kept_abbreviation also compares against version: an option placed after it yields
// to the earlier ones when a prefix fits both.
enum class option_id {
    latitude,
    longitude,
    utc_offset,
    day,
    days,
    date,
    dates,
    time,
    times,
    clock,
    at,
    code,
    tilt,
    azimuth,
    azimuth_origin,
    declination,
    input,
    format,
    columns,
    chart,
    night,
    rb_range,
    size,
    output,
    // The exact sun of a calendar instant, and the site's civil time
    position,
    elevation,
    pressure,
    temperature,
    delta_t,
    refraction,
    tz,
    tz_fold,
    now,
    help,
    version,
    // Rows from a weather file.
    weather,
    sky,
    albedo,
    label,
    summary,
    tilts,
    azimuths,
    // Trackers, decomposition and the site's horizon.
    axis_tilt,
    axis_azimuth,
    max_angle,
    gcr,
    backtrack,
    cross_axis_tilt,
    decompose,
    horizon,
    // Many sites
    sites,
    threads,
};

// One row of the option table, which serves the parser, the messages and --help alike. The name
// includes its two dashes, because find_long compares it with the argument as typed. An empty help
// keeps the option out of the listing in usage_text, though it still parses.
struct option_form {
    option_id id;
    std::string_view name; // the long name, as messages show it
    char letter;           // 0 when there is no short form
    bool takes_value;
    // For --help: what the value stands for, and what the option does, one line of the
    // help each (the first beside the option, the others below it).
    std::string_view value_name;
    std::string_view help;
};

// The rows follow option_id exactly, because form_of indexes by the enum's value; two rows swapped
// would give both options the other's name and help in messages. The size is written out, so a new
// option needs it raised: with more rows than 52 the code does not compile.
constexpr std::array<option_form, 52> option_forms{{
    {option_id::latitude, "--latitude", 'l', true, "DEG",
     "site latitude, north positive; required"},
    {option_id::longitude, "--longitude", 0, true, "DEG",
     "site longitude, east positive (-180 to 180)"},
    {option_id::utc_offset, "--utc-offset", 0, true, "H",
     "the site's standard time, hours ahead of UTC (-12 to 14;\n"
     "5.5, 5.75 allowed)"},
    {option_id::day, "--day", 'd', true, "N", "day of the year (a whole number), or"},
    {option_id::days, "--days", 0, true, "FIRST:LAST[:STEP]",
     "  a range of whole days (STEP defaults to 1), or"},
    {option_id::date, "--date", 0, true, "YYYY-MM-DD",
     "a calendar date instead of --day (its day of the year, leap\n"
     "years counted), or"},
    {option_id::dates, "--dates", 0, true, "FROM:TO[:STEP]",
     "a range of dates, STEP in days (default 1); one of the four\n"
     "is required"},
    {option_id::time, "--time", 't', true, "H", "solar time in hours, or"},
    {option_id::times, "--times", 0, true, "FROM:TO:STEP",
     "a range of times; default 0:24:1\n"
     "(clock times may be written HH:MM[:SS], -t 12:30, and a\n"
     "range of them FROM..TO/STEP, STEP in s, m or h: 05:00..21:00/15m)"},
    {option_id::clock, "--clock", 0, false, "",
     "the times given (-t, --times, the time column of -i) are local\n"
     "standard clock time; needs --longitude and --utc-offset"},
    {option_id::at, "--at", 0, true, "FILE",
     "one row per timestamp read from FILE (- for standard input);\n"
     "implies --clock"},
    {option_id::code, "--code", 'c', true, "LIST",
     "ns, ew, fix, track (single axis), dual (two axis), a\n"
     "comma-separated list of them, or all (ns, ew and fix);\n"
     "default fix"},
    {option_id::tilt, "--tilt", 0, true, "DEG", "surface tilt for fix; default 0"},
    {option_id::azimuth, "--azimuth", 0, true, "DEG",
     "surface azimuth for fix, 0 due south, east negative; default 0"},
    {option_id::azimuth_origin, "--azimuth-origin", 0, true, "ORIGIN",
     " south (default: 0 due south, east negative, west positive)\n"
     "or north (compass bearing: 0 north, 90 east); for --azimuth\n"
     "and the sun's azimuth"},
    {option_id::declination, "--declination", 0, true, "METHOD",
     "cooper (default, the dialogue's equation) or spencer"},
    {option_id::input, "--input", 'i', true, "FILE",
     "read the input sets from a CSV file (- for standard input) instead\n"
     "of the options above: header line code,latitude,day,time,tilt,azimuth\n"
     "(date may stand for day; longitude and utc_offset may follow;\n"
     "a byte-order mark, and blanks around a number, are allowed;\n"
     "the time may be written HH:MM[:SS])"},
    {option_id::format, "--format", 'f', true, "FORMAT", "records (default), csv, json or svg"},
    {option_id::columns, "--columns", 0, true, "LIST",
     "CSV/JSON columns to write, by header name, in the order given"},
    {option_id::chart, "--chart", 0, true, "KIND",
     "the svg chart: auto (default: day or year, by what varies),\n"
     "day, year, or sunpath (the sun's path on the days given, or\n"
     "on the 21st of each month); of a weather file months\n"
     "(default), carpet or orientation"},
    {option_id::night, "--night", 0, true, "STYLE",
     "night and the sun behind the surface in a day or year chart:\n"
     "faint (default, thin and grey) or hide"},
    {option_id::rb_range, "--rb-range", 0, true, "LO:HI",
     "the Rb axis of a day or year chart (default: the daytime\n"
     "values up to 3 times their median)"},
    {option_id::size, "--size", 0, true, "WxH",
     "the chart in pixels (default 1000x680, sunpath 1000x640)"},
    {option_id::output, "--output", 'o', true, "FILE", "write there instead of standard output"},
    // The exact sun of a calendar instant, and the site's civil time
    {option_id::position, "--position", 0, true, "METHOD",
     "spa (the Solar Position Algorithm; the default for rows that\n"
     "are calendar instants: --date/--dates with --clock or --tz,\n"
     "--at) or textbook (the dialogue's geometry; the default for\n"
     "day numbers and solar time)"},
    {option_id::elevation, "--elevation", 0, true, "M", "site elevation, metres (default 0)"},
    {option_id::pressure, "--pressure", 0, true, "MBAR", "annual mean pressure (default 1013.25)"},
    {option_id::temperature, "--temperature", 0, true, "C",
     "annual mean temperature, Celsius (default 12)"},
    {option_id::delta_t, "--delta-t", 0, true, "S",
     "TT - UT in seconds (default: Espenak and Meeus for the\n"
     "instant's month)"},
    {option_id::refraction, "--refraction", 0, true, "on|off",
     "the apparent sun (on, default) or the true topocentric sun"},
    {option_id::tz, "--tz", 0, true, "ZONE",
     "an IANA zone (Europe/Amsterdam) or a fixed offset (UTC+05:30):\n"
     "clock times (-t, --times, the dated rows of -i, the timestamps\n"
     "of --at without an offset) are that zone's civil time, with\n"
     "daylight saving, and the rows show it; the sun path's hour lines\n"
     "are drawn in it; implies --clock"},
    {option_id::tz_fold, "--tz-fold", 0, true, "WHICH",
     "earlier or later: the instant a single -t, a row of -i or a\n"
     "timestamp names when the clocks skip it or show it twice"},
    {option_id::now, "--now", 0, false, "",
     "one row for the present instant, on the clock of --tz or\n"
     "--utc-offset"},
    // Shown on one line: -h, --help, --version.
    {option_id::help, "--help", 'h', false, "", ""},
    {option_id::version, "--version", 0, false, "", ""},
    // Rows from a weather file.
    {option_id::weather, "--weather", 'w', true, "FILE",
     "one row per record of a weather file (- for standard input):\n"
     "EPW, TMY3, TMY2 or an NSRDB CSV, told apart by their content;\n"
     "the site comes from its header, -l, --longitude and\n"
     "--utc-offset override it"},
    {option_id::sky, "--sky", 0, true, "MODEL",
     "isotropic, haydavies, hdkr or perez (default perez)"},
    {option_id::albedo, "--albedo", 0, true, "A",
     "ground reflectance, 0 to 1 (default: the file's albedo where\n"
     "it has one in 0..1, else 0.2)"},
    {option_id::label, "--label", 0, true, "POSITION",
     "end, start or middle: where the file's timestamps sit in their\n"
     "intervals (default: the file format's own convention)"},
    {option_id::summary, "--summary", 0, true, "PERIOD",
     "daily, monthly or annual sums instead of one row per record"},
    {option_id::tilts, "--tilts", 0, true, "FROM:TO:STEP",
     "with --azimuths: a sweep of fixed surfaces, every tilt with"},
    {option_id::azimuths, "--azimuths", 0, true, "FROM:TO:STEP",
     "  every azimuth (each a row set, or a summary row each)"},
    // Trackers, decomposition and the site's horizon.
    {option_id::axis_tilt, "--axis-tilt", 0, true, "DEG",
     "track: the axis's tilt from the horizontal (0 to 90; default 0)"},
    {option_id::axis_azimuth, "--axis-azimuth", 0, true, "DEG",
     "track: the compass bearing the axis points to (default 180,\n"
     "north-south)"},
    {option_id::max_angle, "--max-angle", 0, true, "DEG",
     "track: the rotation limit either way (0 to 90; default 60)"},
    {option_id::gcr, "--gcr", 0, true, "R",
     "track: ground coverage ratio, module width over row pitch\n"
     "(above 0, at most 1; default 0.35)"},
    {option_id::backtrack, "--backtrack", 0, true, "on|off",
     "track: turn back to avoid row-to-row shade (default on)"},
    {option_id::cross_axis_tilt, "--cross-axis-tilt", 0, true, "DEG",
     "track: the ground's slope across the axis (-60 to 60;\n"
     "default 0)"},
    {option_id::decompose, "--decompose", 0, true, "MODEL",
     "erbs or disc: DNI and DHI from GHI (used, with a note,\n"
     "whenever a weather file has GHI only; forced when given)"},
    {option_id::horizon, "--horizon", 0, true, "FILE",
     "the site's horizon: lines of azimuth,elevation (compass\n"
     "bearings, degrees; e.g. 48 values at 7.5 degrees), linear\n"
     "between them"},
    // Many sites
    {option_id::sites, "--sites", 0, true, "FILE",
     "a CSV of sites (header id,latitude,longitude, and any of\n"
     "elevation,utc_offset,tz,tilt,azimuth,code), each crossed with\n"
     "the times given; adds the id column (-f csv or json)"},
    {option_id::threads, "--threads", 0, true, "N",
     "compute the sites on N threads (default: the machine's cores);\n"
     "the output is the same for every N"},
}};

constexpr std::size_t option_count = option_forms.size();

// No search and no bounds check: it relies on the table's order and on there being a row for each
// option_id.
const option_form& form_of(option_id id) { return option_forms[static_cast<std::size_t>(id)]; }

std::string name_of(option_id id) { return std::string(form_of(id).name); }

// Where the help of an option starts, and its lines below the first.
constexpr std::size_t help_column = 29;

// An option's lines of --help: "  -l, --latitude=DEG" and its help beside it, from
// help_column on (one blank after an option that reaches it), its other lines below.
void add_help(std::string& text, const option_form& form)
{
    // Six blanks stand in for a missing short form, the width of "  -l, ", so that the long names
    // line up.
    std::string head = form.letter ? std::string("  -") + form.letter + ", " : "      ";
    head += form.name;
    if (!form.value_name.empty())
        head += "=" + std::string(form.value_name);
    // "  -l, --latitude=DEG" has 20 characters and is padded to 29. A head of 30 becomes 31, one
    // blank before its help, and pushes that first line to the right; the further lines still
    // start at help_column.
    head.resize(std::max(head.size() + 1, help_column), ' ');
    std::string_view lines = form.help;
    std::size_t end = lines.find('\n');
    text += head + std::string(lines.substr(0, end)) + "\n";
    // find returns npos once no line break is left, and substr(0, npos) then takes the rest, so
    // the last line needs no case of its own.
    while (end != std::string_view::npos) {
        lines.remove_prefix(end + 1);
        end = lines.find('\n');
        text += std::string(help_column, ' ') + std::string(lines.substr(0, end)) + "\n";
    }
}

// The last value given for each option ("" for an option without one).
struct given_values {
    // An empty optional means that the option was not given, which differs from an empty text:
    // --output= is given with "", and output_of refuses it for that. The functions below test the
    // optional first and dereference it afterwards.
    std::array<std::optional<std::string>, option_count> values;

    const std::optional<std::string>& operator[](option_id id) const
    {
        return values[static_cast<std::size_t>(id)];
    }
    std::optional<std::string>& operator[](option_id id)
    {
        return values[static_cast<std::size_t>(id)];
    }
};

// Positive exponents are bounded by the single-precision range; this bounds the
// other end, so that a range's digits stay few.
constexpr long long most_places = 60;

// The options up to --version came first: a prefix that named one of them alone still
// does, though a later option shares it (--h is --help, --de --declination).
std::vector<const option_form*> kept_abbreviation(const std::vector<const option_form*>& candidates)
{
    // --s fits --size, --sky, --summary and --sites. Only --size stands at or before version, so
    // it is taken. Where none or several of the candidates stand there, the whole list goes back,
    // and find_long refuses the prefix as ambiguous.
    std::vector<const option_form*> first;
    for (const option_form* form : candidates)
        if (form->id <= option_id::version)
            first.push_back(form);
    return first.size() == 1 ? first : candidates;
}

// The option a long name names: itself, or the one option it is a prefix of, as
// getopt_long takes them. An ambiguous prefix is refused with the candidates.
const option_form* find_long(std::string_view name)
{
    std::vector<const option_form*> candidates;
    for (const option_form& form : option_forms) {
        // An exact name wins at once, even when it is also the beginning of others: --day is not
        // ambiguous with --days, nor --azimuth with --azimuth-origin and --azimuths.
        if (form.name == name)
            return &form;
        // Two dashes alone are a prefix of every name. They arrive here from an argument such as
        // --=5, whose name part is just "--"; the length test leaves that without candidates, so
        // it is refused as unknown and not as ambiguous.
        if (name.size() > 2 && form.name.starts_with(name))
            candidates.push_back(&form);
    }
    if (candidates.size() > 1)
        candidates = kept_abbreviation(candidates);
    if (candidates.size() > 1) {
        std::string names;
        // Joins the candidates as "a, b or c": nothing before the first, " or " before the last
        // and a comma before those between.
        for (std::size_t i = 0; i < candidates.size(); ++i)
            names += std::string(i == 0                       ? ""
                                 : i + 1 == candidates.size() ? " or "
                                                              : ", ") +
                     std::string(candidates[i]->name);
        refuse("ambiguous option " + quoted(name) + ": " + names);
    }
    return candidates.empty() ? nullptr : candidates.front();
}

// The test for 0 keeps the options without a short form from matching a letter of value 0. Returns
// null for an unknown letter, which read_given turns into a refusal.
const option_form* find_short(char letter)
{
    for (const option_form& form : option_forms)
        if (form.letter != 0 && form.letter == letter)
            return &form;
    return nullptr;
}

// Does not return, which lets callers dereference or use a value right after the check that would
// have refused it.
[[noreturn]] void refuse_option(option_id id, const std::string& why)
{
    refuse(name_of(id) + ": " + why);
}

// Checks the form and the limits in single precision and returns that float. Callers that need the
// number as it was written call this for the check alone and then read the text again with
// exact_double or exact_value.
float bounded_value(option_id id, std::string_view text, bounds limits)
{
    number_reading reading = read_bounded(text, limits);
    if (!reading.fault.empty())
        refuse_option(id, reading.fault);
    return reading.value;
}

// Must follow a successful read_number or read_bounded of the same text, because the result of
// parse_decimal is dereferenced without a test. It adds the limit on decimal places that those
// readings do not report here.
decimal exact_value(option_id id, std::string_view text)
{
    decimal value = *parse_decimal(text); // read_number has checked the form
    if (lowest_place(value) < -most_places)
        refuse_option(id, quoted(text) + " has more than " + std::to_string(most_places) +
                              " decimal places");
    return value;
}

range_axis range_of(option_id id, const std::string& text, bounds limits)
{
    std::vector<std::string_view> pieces = split(text, ':');
    if (pieces.size() != 3)
        refuse_option(id, quoted(text) + " is not FROM:TO:STEP");
    // The two results are dropped on purpose: the calls are there to refuse a malformed or
    // out-of-range end, after which exact_value may read the same pieces as decimals.
    bounded_value(id, pieces[0], limits);
    bounded_value(id, pieces[1], limits);
    // STEP is read without the limits of the ends, since it is a distance and not a position; its
    // sign is tested on the exact decimal below.
    number_reading step = read_number(pieces[2]);
    if (!step.fault.empty())
        refuse_option(id, step.fault);
    range_axis axis;
    axis.range = {exact_value(id, pieces[0]), exact_value(id, pieces[1]),
                  exact_value(id, pieces[2])};
    // The comparisons use the exact decimals and not the floats, so a tiny step above 0 counts as
    // such and two ends that differ in a late digit are still told apart. FROM equal to TO is
    // allowed.
    if (compare(axis.range.step, decimal{}) <= 0)
        refuse_option(id, "STEP " + quoted(pieces[2]) + " is not above 0");
    if (compare(axis.range.from, axis.range.to) > 0)
        refuse_option(id, "FROM " + quoted(pieces[0]) + " is above TO " + quoted(pieces[1]));
    axis.count = count_values(axis.range, most_rows);
    return axis;
}

// Decimal hours near `seconds`, for what draws the times (a chart's axis).
decimal hours_near(std::int64_t seconds)
{
    // Nine places, so 45000 s becomes 12.500000000 and 1200 s becomes 0.333333333. The second
    // shows why this is only near: the whole seconds kept in clock_times are the exact value.
    char text[32];
    std::snprintf(text, sizeof text, "%.9f", static_cast<double>(seconds) / 3600.0);
    return *parse_decimal(text);
}

// Times written as a clock writes them: -t HH:MM[:SS], --times FROM..TO/STEP.
std::optional<range_axis> clock_text_times(const given_values& given, time_frame& frame)
{
    // Returns nullopt when neither option is written as a clock writes it, and times_of then reads
    // decimal hours. Otherwise the times are stored twice: as whole seconds in the frame, and as
    // decimal hours near them in the returned axis.
    clock_seconds span;
    if (given[option_id::time] && looks_like_clock(*given[option_id::time])) {
        std::optional<std::int64_t> at = clock_seconds_of_text(*given[option_id::time]);
        // A text that looks like a clock time but is not a valid one is refused here. It does not
        // fall through to the decimal reading, whose message would speak of a number.
        if (!at)
            refuse_option(option_id::time, clock_fault(*given[option_id::time]));
        span = {*at, *at, 1, true};
    } else if (given[option_id::times] &&
               given[option_id::times]->find("..") != std::string::npos) {
        // Two dots mark a clock range. The decimal form 0:24:1 has colons as well, so the colons
        // could not tell the two apart.
        clock_range_reading reading = read_clock_range(*given[option_id::times]);
        if (!reading.fault.empty())
            refuse_option(option_id::times, reading.fault);
        span = {reading.first, reading.last, reading.step, false};
    } else {
        return std::nullopt;
    }
    frame.clock_times = span;
    frame.clock_text = true;
    range_axis axis;
    axis.range = {hours_near(span.first), hours_near(span.last), hours_near(span.step)};
    // Both ends count: 05:00..21:00/15m is 18000 to 75600 by 900, so 57600 / 900 + 1 = 65 times.
    // When the step does not divide the span, the division rounds down and the last time falls
    // before the end. The step must not be 0 here.
    axis.count = static_cast<std::uint64_t>((span.last - span.first) / span.step) + 1;
    return axis;
}

// Settles the times from -t, --times or the default. It also writes to the frame when the times
// are clock texts, so it must run before instants_of, which looks there for clock_times.
range_axis times_of(const given_values& given, time_frame& frame)
{
    if (given[option_id::time] && given[option_id::times])
        refuse("--time and --times cannot both be given");
    // Tried before the decimal readings, which would take the colons of 12:30 for part of a number
    // or the separators of a range.
    if (std::optional<range_axis> clock = clock_text_times(given, frame))
        return *clock;
    if (given[option_id::time]) {
        const std::string& text = *given[option_id::time];
        bounded_value(option_id::time, text, time_bounds);
        decimal value = exact_value(option_id::time, text);
        // A single time is a range from the value to itself; the step of 1 fills the field and
        // moves nothing, as the count is 1.
        return {{value, value, *parse_decimal("1")}, 1};
    }
    return range_of(option_id::times, given[option_id::times].value_or("0:24:1"), time_bounds);
}

// A whole number of days, `text` already read as a number.
std::int64_t whole_days(option_id id, std::string_view text, const char* what)
{
    // The caller must have checked that the text is a number of bounded size: exact_value needs a
    // well-formed text, and the cast below needs a value that fits 64 bits.
    exact_value(id, text); // refuses too many decimal places first
    if (!is_whole(text))
        refuse_option(id, std::string(what) + quoted(text) + " is not a whole number of days");
    return static_cast<std::int64_t>(range_value(text));
}

// The limits come before the test for a whole number, so a day far out of range is reported as
// that, even when it also has a fraction. `what` is the word put before the value in the second
// message, such as "FIRST ", or empty for --day.
std::int64_t day_of(option_id id, std::string_view text, const char* what)
{
    bounded_value(id, text, day_bounds);
    return whole_days(id, text, what);
}

// A STEP of days or dates: a whole number above 0.
std::int64_t day_step(option_id id, std::string_view text)
{
    // The low limit is so wide that a step of 0 or -5 passes the reading and gets the message of
    // its own below. The high limit keeps the later cast to a whole number well within range.
    number_reading step = read_bounded(text, {-3.0e38f, 1.0e7f});
    if (!step.fault.empty())
        refuse_option(id, step.fault);
    if (step.value <= 0.0f)
        refuse_option(id, "STEP " + quoted(text) + " is not above 0");
    return whole_days(id, text, "STEP ");
}

// Gives a date as a count of days, in which 0 is 1 January 1970: the clock readings further down
// divide seconds since then by 86400 and pass the result to date_of. Dates can therefore be
// stepped by plain addition across months and years.
std::int64_t date_serial(option_id id, std::string_view text)
{
    std::optional<civil_date> date = parse_date(text);
    if (!date)
        refuse_option(id, date_fault(text));
    return serial_of(*date);
}

// 1:365:30 gives 364 / 30 + 1 = 13 days, the last of them day 361, since the division rounds down.
// Needs first <= last and a step above 0, both of which day_range has checked.
std::uint64_t count_of(std::int64_t first, std::int64_t last, std::int64_t step)
{
    return static_cast<std::uint64_t>((last - first) / step) + 1;
}

// Reads --days and --dates alike; `dated` chooses how the ends are parsed and how the messages
// name them. After that both are whole numbers, day numbers of a year or serials of dates, and the
// checks and the count are the same.
day_axis day_range(option_id id, const std::string& text, bool dated)
{
    std::vector<std::string_view> pieces = split(text, ':');
    if (pieces.size() != 2 && pieces.size() != 3)
        refuse_option(id, quoted(text) +
                              (dated ? " is not FROM:TO[:STEP]" : " is not FIRST:LAST[:STEP]"));
    day_axis axis;
    axis.dated = dated;
    std::int64_t last = 0;
    if (dated) {
        axis.first = date_serial(id, pieces[0]);
        last = date_serial(id, pieces[1]);
    } else {
        axis.first = day_of(id, pieces[0], "FIRST ");
        last = day_of(id, pieces[1], "LAST ");
    }
    // STEP is whole days for dates too, so a range of dates with a step of 30 does not keep to the
    // same day of the month.
    axis.step = pieces.size() == 3 ? day_step(id, pieces[2]) : 1;
    if (axis.first > last)
        refuse_option(id, std::string(dated ? "FROM " : "FIRST ") + quoted(pieces[0]) +
                              (dated ? " is after TO " : " is above LAST ") + quoted(pieces[1]));
    axis.count = count_of(axis.first, last, axis.step);
    return axis;
}

day_axis days_of(const given_values& given)
{
    // The order of this list decides which name a refusal puts first when two of them are given,
    // not which one wins: a second choice is refused.
    const option_id choices[] = {option_id::day, option_id::days, option_id::date,
                                 option_id::dates};
    std::optional<option_id> chosen;
    for (option_id id : choices) {
        if (!given[id])
            continue;
        if (chosen)
            refuse(name_of(*chosen) + " and " + name_of(id) + " cannot both be given");
        chosen = id;
    }
    if (!chosen)
        refuse("--day, --days, --date or --dates is required");
    const std::string& text = *given[*chosen];
    // A single day or date sets only `first`, and for a date `dated`; the count and the step stay
    // as day_axis initialises them. The two range options return from the switch with a complete
    // axis instead.
    day_axis axis;
    switch (*chosen) {
    case option_id::day:
        axis.first = day_of(option_id::day, text, "");
        break;
    case option_id::date:
        axis.first = date_serial(option_id::date, text);
        axis.dated = true;
        break;
    default:
        return day_range(*chosen, text, *chosen == option_id::dates);
    }
    return axis;
}

// Keeps the codes in the order given. An empty piece, as in "ns,,ew", is looked up like any other
// word and not skipped.
std::vector<solar::tracking> codes_of(const std::string& text)
{
    if (text == "all")
        return {solar::tracking::ns, solar::tracking::ew, solar::tracking::fix};
    std::vector<solar::tracking> codes;
    for (std::string_view piece : split(text, ',')) {
        if (piece == "all")
            refuse_option(option_id::code, "'all' stands alone, not in a list");
        // code_named is asked first, then the two trackers are matched by their own names, so that
        // they are accepted here whatever code_named makes of them. Only a word that neither step
        // knows is left as unknown and refused.
        solar::tracking code = code_named(piece);
        for (solar::tracking tracker : {solar::tracking::track, solar::tracking::dual})
            if (piece == code_name(tracker))
                code = tracker;
        if (code == solar::tracking::unknown)
            refuse_option(option_id::code,
                          quoted(piece) + " is not ns, ew, fix, track, dual or all");
        if (std::find(codes.begin(), codes.end(), code) != codes.end())
            refuse_option(option_id::code, quoted(piece) + " is given twice");
        codes.push_back(code);
    }
    return codes;
}

// The value an option's word names, or the refusal that lists the words ("'x' is not
// records, csv, json or svg").
template <typename Value, std::size_t count>
Value word_value(option_id id, std::string_view text,
                 const std::pair<std::string_view, Value> (&words)[count])
{
    // The comparison is exact: unlike the option names, these words may not be shortened or
    // written in capitals. The table serves both the lookup and the message, so a word added to it
    // is accepted and listed together.
    for (const auto& [word, value] : words)
        if (text == word)
            return value;
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list += std::string(i == 0           ? ""
                            : i + 1 == count ? " or "
                                             : ", ") +
                std::string(words[i].first);
    // No return follows, because refuse_option does not come back.
    refuse_option(id, quoted(text) + " is not " + list);
}

constexpr std::pair<std::string_view, output_format> format_words[] = {
    {"records", output_format::records},
    {"csv", output_format::csv},
    {"json", output_format::json},
    {"svg", output_format::svg}};

output_format format_of(const std::string& text)
{
    return word_value(option_id::format, text, format_words);
}

// The order given is the order stored, which the help promises for the output. An unknown name is
// answered with the full list from column_names, and a repeated one is refused.
std::vector<column> columns_of(const std::string& text)
{
    std::vector<column> columns;
    for (std::string_view piece : split(text, ',')) {
        std::optional<column> named = column_named(piece);
        if (!named) {
            std::string names;
            for (std::string_view name : column_names)
                names += std::string(names.empty() ? "" : ",") + std::string(name);
            refuse_option(option_id::columns,
                          quoted(piece) + " is not a column; the columns are " + names);
        }
        if (std::find(columns.begin(), columns.end(), *named) != columns.end())
            refuse_option(option_id::columns, quoted(piece) + " is given twice");
        columns.push_back(*named);
    }
    return columns;
}

// The words of the weather charts, months, carpet and orientation, are not in this table. chart_of
// looks for them with sunshine_of first, so just the remaining words are read here, and a misspelt
// one is answered with these four.
constexpr std::pair<std::string_view, chart_kind> chart_words[] = {
    {"auto", chart_kind::automatic},
    {"day", chart_kind::day},
    {"year", chart_kind::year},
    {"sunpath", chart_kind::sun_path}};

chart_kind chart_kind_of(const std::string& text)
{
    return word_value(option_id::chart, text, chart_words);
}

constexpr std::pair<std::string_view, night_style> night_words[] = {{"faint", night_style::faint},
                                                                    {"hide", night_style::hide}};

night_style night_of(const std::string& text)
{
    return word_value(option_id::night, text, night_words);
}

// Rb can be large near the horizon; ten thousand is past any axis worth drawing.
constexpr bounds rb_bounds{-1.0e4f, 1.0e4f};

// The limits are checked on the floats, but the axis ends are taken as doubles from the same text,
// so that an end such as 0.1 is not shifted by single precision.
rb_limits rb_range_of(const std::string& text)
{
    std::vector<std::string_view> pieces = split(text, ':');
    if (pieces.size() != 2)
        refuse_option(option_id::rb_range, quoted(text) + " is not LO:HI");
    for (std::string_view piece : pieces)
        bounded_value(option_id::rb_range, piece, rb_bounds);
    rb_limits limits{exact_double(pieces[0]), exact_double(pieces[1])};
    // Written as a negation so that equal ends are refused too: 2:2 would leave an axis of no
    // height.
    if (!(limits.low < limits.high))
        refuse_option(option_id::rb_range,
                      "LO " + quoted(pieces[0]) + " is not below HI " + quoted(pieces[1]));
    return limits;
}

// A whole number of pixels within [low, high], or nullopt.
std::optional<int> pixels_of(std::string_view text, int low, int high)
{
    // More than five characters are rejected before any conversion, so the number is at most 99999
    // and the comparison with the limits cannot meet an overflow. Leading zeros count towards the
    // five.
    std::optional<int> value = text.size() <= 5 ? digits_value(text) : std::nullopt;
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

chart_size size_of(const std::string& text)
{
    // 1000x680 splits into 1000 and 680. The separator is a small x; with another one there is a
    // single piece, and the first message shows the form expected. A side out of range gets the
    // second message, which states the limits.
    std::vector<std::string_view> pieces = split(text, 'x');
    if (pieces.size() != 2)
        refuse_option(option_id::size, quoted(text) + " is not WIDTHxHEIGHT, in pixels (1000x680)");
    std::optional<int> width =
        pixels_of(pieces[0], least_chart_size.width, largest_chart_size.width);
    std::optional<int> height =
        pixels_of(pieces[1], least_chart_size.height, largest_chart_size.height);
    if (!width || !height)
        refuse_option(option_id::size, quoted(text) + " is not WIDTHxHEIGHT with a width of " +
                                           std::to_string(least_chart_size.width) + " to " +
                                           std::to_string(largest_chart_size.width) +
                                           " and a height of " +
                                           std::to_string(least_chart_size.height) + " to " +
                                           std::to_string(largest_chart_size.height) + " pixels");
    return {*width, *height};
}

constexpr option_id chart_options_ids[] = {option_id::chart, option_id::night, option_id::rb_range,
                                           option_id::size};

// The charts of a weather file's sunshine, by their --chart words.
std::optional<chart::sunshine_kind> sunshine_of(std::string_view text)
{
    // Returns nullopt for any other word and does not refuse it, since the word may still name one
    // of the charts in chart_words.
    constexpr std::pair<std::string_view, chart::sunshine_kind> words[] = {
        {"months", chart::sunshine_kind::months},
        {"carpet", chart::sunshine_kind::carpet},
        {"orientation", chart::sunshine_kind::orientation}};
    for (const auto& [word, kind] : words)
        if (text == word)
            return kind;
    return std::nullopt;
}

// Needs wanted.format, so output_of must have run. It records what the chart options say, and
// refuses them without svg; whether the chosen chart fits the rows is decided later by
// weather_chart_of, sun_path_of or check_chart.
void chart_of(const given_values& given, request& wanted)
{
    for (option_id id : chart_options_ids)
        if (given[id] && wanted.format != output_format::svg)
            refuse_option(id, "only the svg format draws a chart");
    chart_options& chart = wanted.chart;
    if (given[option_id::chart] && sunshine_of(*given[option_id::chart]))
        wanted.sunshine = sunshine_of(*given[option_id::chart]);
    else if (given[option_id::chart])
        chart.kind = chart_kind_of(*given[option_id::chart]);
    if (given[option_id::night])
        chart.night = night_of(*given[option_id::night]);
    if (given[option_id::rb_range])
        chart.rb_range = rb_range_of(*given[option_id::rb_range]);
    if (given[option_id::size])
        chart.size = size_of(*given[option_id::size]);
    // The refusals below concern the sun path alone. They come after the values were read, so a
    // malformed --night or --rb-range is reported as malformed first. --size applies to the sun
    // path as well and is not refused.
    if (chart.kind != chart_kind::sun_path)
        return;
    if (given[option_id::night])
        refuse_option(option_id::night, "the sun path has no night curves; it draws the sun "
                                        "above the horizon");
    if (given[option_id::rb_range])
        refuse_option(option_id::rb_range, "the sun path has no Rb axis");
}

// The site's place on the clock, as the conversion takes it.
std::optional<double> longitude_of(const given_values& given)
{
    // An absent longitude stays nullopt and is not taken as 0, which is a real place.
    // request_parts depends on the difference when it asks for --longitude.
    const auto& text = given[option_id::longitude];
    if (!text)
        return std::nullopt;
    bounded_value(option_id::longitude, *text, longitude_bounds);
    return exact_double(*text);
}

std::optional<double> utc_offset_of(const given_values& given)
{
    const auto& text = given[option_id::utc_offset];
    if (!text)
        return std::nullopt;
    // Uses a reading of its own instead of plain limits, then takes the number as a double, so
    // 5.75 is held exactly.
    number_reading reading = read_utc_offset(*text);
    if (!reading.fault.empty())
        refuse_option(option_id::utc_offset, reading.fault);
    return exact_double(*text);
}

// The first word of each is the default.
constexpr std::pair<std::string_view, solar::declination_method> declination_words[] = {
    {"cooper", solar::declination_method::cooper}, {"spencer", solar::declination_method::spencer}};

// The value is whether azimuths are counted from north, the form in which wanted.azimuth_north
// keeps it.
constexpr std::pair<std::string_view, bool> origin_words[] = {{"south", false}, {"north", true}};

solar::declination_method declination_of(const given_values& given)
{
    return word_value(option_id::declination, given[option_id::declination].value_or("cooper"),
                      declination_words);
}

bool north_of(const given_values& given)
{
    return word_value(option_id::azimuth_origin, given[option_id::azimuth_origin].value_or("south"),
                      origin_words);
}

// Assumes that `first` was given, which the caller has tested, and reports the first of `others`
// that was given too. The message puts `first` in front whatever the order on the command line.
void refuse_together(const given_values& given, option_id first,
                     std::initializer_list<option_id> others)
{
    for (option_id id : others)
        if (given[id])
            refuse(name_of(first) + " and " + name_of(id) + " cannot both be given");
}

// A tracker's angle: within `limits`, as the tracker takes it.
double tracker_value(const given_values& given, option_id id, bounds limits, double otherwise)
{
    // An absent option gives back `otherwise`. axis_of passes the field's present value for it, so
    // the defaults live in tracker_axis and are not repeated here.
    const auto& text = given[id];
    if (!text)
        return otherwise;
    bounded_value(id, *text, limits);
    return exact_double(*text);
}

constexpr option_id tracker_options[] = {option_id::axis_tilt, option_id::axis_azimuth,
                                         option_id::max_angle, option_id::gcr,
                                         option_id::backtrack, option_id::cross_axis_tilt};

constexpr std::pair<std::string_view, bool> switch_words[] = {{"on", true}, {"off", false}};

// The axis of the track rows; its options only with track among the codes.
solar::tracker_axis axis_of(const given_values& given, const std::vector<solar::tracking>& codes)
{
    // Tested before any value is read, so that --gcr with -c fix is refused for the code and not
    // for its number. Without track the axis comes back with its defaults.
    bool tracking = std::find(codes.begin(), codes.end(), solar::tracking::track) != codes.end();
    for (option_id id : tracker_options)
        if (given[id] && !tracking)
            refuse_option(id, "only the track code (-c track) has a tracker axis");
    solar::tracker_axis axis;
    axis.axis_tilt = tracker_value(given, option_id::axis_tilt, {0.0f, 90.0f}, axis.axis_tilt);
    axis.axis_azimuth =
        tracker_value(given, option_id::axis_azimuth, bearing_bounds, axis.axis_azimuth);
    axis.max_angle = tracker_value(given, option_id::max_angle, {0.0f, 90.0f}, axis.max_angle);
    axis.cross_axis_tilt =
        tracker_value(given, option_id::cross_axis_tilt, {-60.0f, 60.0f}, axis.cross_axis_tilt);
    axis.gcr = tracker_value(given, option_id::gcr, {0.0f, 1.0f}, axis.gcr);
    // The limits 0 to 1 include 0, which is refused here with wording of its own. The message
    // reads the option's text, so this relies on the default of tracker_axis being above 0.
    if (!(axis.gcr > 0.0))
        refuse_option(option_id::gcr, quoted(*given[option_id::gcr]) + " is not above 0");
    if (given[option_id::backtrack])
        axis.backtrack =
            word_value(option_id::backtrack, *given[option_id::backtrack], switch_words);
    return axis;
}

// The codes and the surface of a table.
void surface_of(const given_values& given, request& wanted)
{
    // Needs wanted.azimuth_north from frame_of, because the same number means different
    // directions: 90 is due west counted from south and due east as a compass bearing. The codes
    // come before the axis, which is checked against them.
    range_table& table = wanted.ranges;
    table.codes = given[option_id::code] ? codes_of(*given[option_id::code])
                                         : std::vector<solar::tracking>{solar::tracking::fix};
    table.surfaces.axis = axis_of(given, table.codes);
    if (given[option_id::tilt])
        table.tilt = bounded_value(option_id::tilt, *given[option_id::tilt], tilt_bounds);
    if (given[option_id::azimuth]) {
        number_reading reading = read_azimuth(*given[option_id::azimuth], wanted.azimuth_north);
        if (!reading.fault.empty())
            refuse_option(option_id::azimuth, reading.fault);
        table.azimuth = reading.value;
    }
}

// The site and the surface of a table of ranges or of timestamps.
void site_of(const given_values& given, request& wanted)
{
    // For tables whose site comes from the command line, where the latitude is required.
    // weather_of calls surface_of directly instead, because a weather file's header can supply the
    // latitude.
    if (!given[option_id::latitude])
        refuse("--latitude is required");
    wanted.ranges.latitude =
        bounded_value(option_id::latitude, *given[option_id::latitude], latitude_bounds);
    surface_of(given, wanted);
}

constexpr std::pair<std::string_view, irradiance::sky_model> sky_words[] = {
    {"isotropic", irradiance::sky_model::isotropic},
    {"haydavies", irradiance::sky_model::hay_davies},
    {"hdkr", irradiance::sky_model::hdkr},
    {"perez", irradiance::sky_model::perez}};

constexpr std::pair<std::string_view, weather::label_position> label_words[] = {
    {"end", weather::label_position::end},
    {"start", weather::label_position::start},
    {"middle", weather::label_position::middle}};

constexpr std::pair<std::string_view, summary_period> summary_words[] = {
    {"daily", summary_period::daily},
    {"monthly", summary_period::monthly},
    {"annual", summary_period::annual}};

// The most fixed surfaces a sweep may have.
constexpr std::uint64_t most_surfaces = 100'000;

// The sweep of --tilts and --azimuths, which stand together and for fixed surfaces.
void sweep_of(const given_values& given, request& wanted)
{
    // Does nothing without the two options. It refuses --tilt, --azimuth and --code beside them,
    // as the sweep itself sets the surfaces, and it leaves the bounds of the azimuths to the
    // origin chosen with --azimuth-origin.
    bool tilts = given[option_id::tilts].has_value();
    bool azimuths = given[option_id::azimuths].has_value();
    if (!tilts && !azimuths)
        return;
    if (tilts != azimuths)
        refuse("--tilts and --azimuths are given together");
    refuse_together(given, option_id::tilts,
                    {option_id::tilt, option_id::azimuth, option_id::code});
    weather_request& options = wanted.weather_options;
    options.tilts = range_of(option_id::tilts, *given[option_id::tilts], tilt_bounds);
    options.azimuths = range_of(option_id::azimuths, *given[option_id::azimuths],
                                wanted.azimuth_north ? bearing_bounds : azimuth_bounds);
    // Kept as compass bearings, which are never negative as a range's values must be.
    if (!wanted.azimuth_north) {
        // Due south is 0 in one count and 180 in the other, and both grow towards the west, so
        // adding 180 to both ends is the whole conversion: -90:90:45 becomes 90:270:45. The step
        // is a distance and stays as it is.
        decimal half_turn = *parse_decimal("180");
        options.azimuths->range.from = add(options.azimuths->range.from, half_turn);
        options.azimuths->range.to = add(options.azimuths->range.to, half_turn);
        options.azimuths->count = count_values(options.azimuths->range, most_rows);
    }
    // The surfaces are the product of the two counts: 91 tilts with 361 azimuths make 32851,
    // within the limit, though either range alone looks small.
    if (options.tilts->count * options.azimuths->count > most_surfaces)
        refuse("--tilts, --azimuths: the sweep would have more than " +
               std::to_string(most_surfaces) + " surfaces");
}

// The charts of a weather file: its sunshine, months by default; the carpet's column.
void weather_chart_of(const given_values& given, request& wanted)
{
    // A --chart word that sunshine_of did not know has left wanted.sunshine empty. That holds for
    // day, year and sunpath, and for auto too, so a weather file's default chart is asked for by
    // leaving --chart out.
    if (given[option_id::chart] && !wanted.sunshine)
        refuse("--chart=" + *given[option_id::chart] +
               ": a weather file's charts are months, carpet and orientation");
    if (!wanted.sunshine)
        wanted.sunshine = chart::sunshine_kind::months;
    if (given[option_id::summary])
        refuse("--summary: a chart of a weather file sums its records itself");
    bool sweep = given[option_id::tilts] || given[option_id::azimuths];
    // The two must agree: a sweep without the orientation chart is refused, and so is the
    // orientation chart without a sweep. Either option of the sweep is enough for this test, since
    // sweep_of has already refused one without the other.
    if ((*wanted.sunshine == chart::sunshine_kind::orientation) != sweep)
        refuse(sweep ? "--tilts, --azimuths: of the charts only --chart=orientation draws a sweep"
                     : "--chart=orientation: the chart draws a sweep of --tilts and --azimuths");
    if (!given[option_id::columns]) {
        // Replaces the default columns that weather_of put there for the rows; a chart reads a
        // single column.
        wanted.columns = {column::poa_global};
        return;
    }
    // The test against ghi goes by the order of the column enum, so moving a column there changes
    // what a carpet accepts. position_time is refused by name, because that order alone does not
    // exclude it.
    if (wanted.columns.size() != 1 || wanted.columns.front() < column::ghi ||
        wanted.columns.front() == column::position_time)
        refuse("--columns: the carpet is coloured by one of a weather file's columns, ghi to "
               "poa_horizon");
}

// A table of a weather file's records: the site from its header unless given here.
void weather_of(const given_values& given, request& wanted)
{
    // The file brings its own days and times, so the options that choose them are refused, as are
    // the other sources of rows. --latitude, --longitude and --utc-offset stay allowed.
    refuse_together(given, option_id::weather,
                    {option_id::input, option_id::at, option_id::day, option_id::days,
                     option_id::date, option_id::dates, option_id::time, option_id::times,
                     option_id::clock});
    if (given[option_id::weather]->empty())
        refuse_option(option_id::weather, "the file name is empty");
    wanted.weather = given[option_id::weather];
    // Set before the rest because weather_chart_of, at the end, may replace them with the one
    // column of a chart.
    if (!given[option_id::columns])
        wanted.columns = default_columns(true);
    weather_request& options = wanted.weather_options;
    if (given[option_id::latitude]) {
        const std::string& text = *given[option_id::latitude];
        // Left unset when not given, which is how the request says that the header's latitude
        // stands. When given, the float is used for the limits and the double is what is kept.
        bounded_value(option_id::latitude, text, latitude_bounds);
        options.latitude = exact_double(text);
    }
    surface_of(given, wanted);
    if (given[option_id::sky])
        options.sky = word_value(option_id::sky, *given[option_id::sky], sky_words);
    if (given[option_id::albedo]) {
        const std::string& text = *given[option_id::albedo];
        bounded_value(option_id::albedo, text, {0.0f, 1.0f});
        options.albedo = exact_double(text);
    }
    if (given[option_id::label])
        options.label = word_value(option_id::label, *given[option_id::label], label_words);
    if (given[option_id::summary]) {
        // Both checks come before the word itself is read. The sums have a layout of their own, so
        // a choice of columns would have nothing to apply to.
        if (wanted.format != output_format::csv && wanted.format != output_format::json)
            refuse("--summary: the sums are written as csv or json");
        if (given[option_id::columns])
            refuse("--summary and --columns cannot both be given: the sums have columns of "
                   "their own");
        options.summary = word_value(option_id::summary, *given[option_id::summary], summary_words);
    }
    // Must follow surface_of, which reads the options that a sweep replaces, and precede
    // weather_chart_of, which counts on the sweep's two options having been checked as a pair.
    sweep_of(given, wanted);
    if (wanted.format == output_format::svg)
        weather_chart_of(given, wanted);
}

void ranges_of(const given_values& given, request& wanted)
{
    range_table& table = wanted.ranges;
    // The site first, then the days, then the times, so a command line with several faults is
    // refused for the earliest of these. times_of may also write clock seconds to the frame.
    site_of(given, wanted);
    table.days = days_of(given);
    table.times = times_of(given, table.frame);
    // The limit is on the whole table, as each axis may be within bounds and the product still too
    // large. The message then names the option with the longer axis, the one most worth
    // shortening; when the two are equally long it names the times.
    if (row_count(table) > most_rows) {
        option_id widest = option_id::day;
        if (table.times.count >= table.days.count)
            widest = given[option_id::time] ? option_id::time : option_id::times;
        else
            for (option_id id : {option_id::days, option_id::dates})
                if (given[id])
                    widest = id;
        refuse_option(widest,
                      "the table would have more than " + std::to_string(most_rows) + " rows");
    }
}

// The most days a sun path draws, one curve each.
constexpr std::uint64_t most_path_days = 366;

// A sun path: its days, or the 21st of each month; its times are its own.
void sun_path_of(const given_values& given, request& wanted)
{
    // Fills the site and the days and leaves the times alone, because the curves run over whole
    // days. -t and --times are therefore refused and not ignored.
    site_of(given, wanted);
    for (option_id id : {option_id::time, option_id::times})
        if (given[id])
            refuse_option(id, "the sun path (--chart=sunpath) draws whole days");
    // True here when any of the four day options is given, a plain --day included, so it is not
    // the same as the `dated` of a day_axis, which is about calendar dates.
    bool dated = false;
    for (option_id id : {option_id::day, option_id::days, option_id::date, option_id::dates})
        dated = dated || given[id];
    if (!dated) {
        wanted.chart.default_days = true;
        return;
    }
    wanted.ranges.days = days_of(given);
    // The message names --dates or --days, the two options that can give more than one day.
    if (wanted.ranges.days.count > most_path_days)
        refuse_option(given[option_id::dates] ? option_id::dates : option_id::days,
                      "the sun path draws at most " + std::to_string(most_path_days) +
                          " days, one curve each");
}

// --tz on the sun path: its hour lines in the zone's civil time on the dates given, or
// round the present year, whose first day stands for the days then.
void sun_path_zone_of(const given_values& given, request& wanted)
{
    if (given[option_id::tz_fold])
        refuse_option(option_id::tz_fold,
                      "the sun path draws every clock hour that exists, each in its offset");
    // A reference into the request: the assignment for the default days below changes the table
    // itself, giving it 1 January of the present year as a single dated day.
    day_axis& days = wanted.ranges.days;
    if (wanted.chart.default_days) {
        std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        // Seconds since 1970 divided by 86400 are whole days, the serial that date_of takes. The
        // year is that of UTC.
        int year = date_of(now / 86400).year;
        days = {serial_of({year, 1, 1}), 1, 1, true};
    } else if (!days.dated) {
        refuse("--tz needs dates (--date or --dates): daylight saving depends on the day");
    }
    // The last day that the steps reach, which may lie before the end that was typed: 13 days by
    // 30 from serial 0 end at 360. The count must be at least 1, since count - 1 is unsigned.
    std::int64_t last = days.first + static_cast<std::int64_t>(days.count - 1) * days.step;
    // Opened for the years between the first and the last day, which are the ones the hour lines
    // are drawn for. An unknown zone comes back without a value and with the reason in `error`.
    zones::opened_zone opened =
        zones::open_zone(*given[option_id::tz], date_of(days.first).year, date_of(last).year);
    if (!opened.value)
        refuse_option(option_id::tz, opened.error);
    // Held as a shared pointer to const, so copies of the request refer to one zone that none of
    // them can change.
    wanted.ranges.frame.spa.zone = std::make_shared<const zones::zone>(std::move(*opened.value));
}

// The chart of a range table: what --chart asks for must vary.
void check_chart(const request& wanted)
{
    // Needs the days and times settled, so request_parts calls it last. An automatic chart wants
    // exactly one of the two to vary; day and year also fix which one it is.
    const range_table& table = wanted.ranges;
    bool days = table.days.count > 1;
    bool times = table.times.count > 1;
    switch (wanted.chart.kind) {
    case chart_kind::automatic:
        if (!exactly_one_varies(days, times))
            refuse("--format=svg: " + std::string(one_input_varies));
        return;
    case chart_kind::day:
        if (days || !times)
            refuse("--chart=day: the chart needs the time to vary over one day");
        return;
    case chart_kind::year:
        if (!days || times)
            refuse("--chart=year: the chart needs the day to vary at one time");
        return;
    case chart_kind::sun_path:
        return;
    }
}

// The options that choose the input sets, which a CSV input replaces.
constexpr option_id set_options[] = {option_id::latitude, option_id::day,    option_id::days,
                                     option_id::date,     option_id::dates,  option_id::time,
                                     option_id::times,    option_id::at,     option_id::code,
                                     option_id::tilt,     option_id::azimuth};

constexpr std::pair<std::string_view, position_method> position_words[] = {
    {"spa", position_method::spa}, {"textbook", position_method::textbook}};

constexpr std::pair<std::string_view, bool> refraction_words[] = {{"on", true}, {"off", false}};

constexpr std::pair<std::string_view, tz_fold> fold_words[] = {{"earlier", tz_fold::earlier},
                                                               {"later", tz_fold::later}};

// A number of the site or the instant within `low` to `high`, as the double it names.
double site_value(const given_values& given, option_id id, bounds limits)
{
    // Dereferences the option without a test, so callers must know that it was given.
    bounded_value(id, *given[id], limits);
    return exact_double(*given[id]);
}

// The sun's method and the site's air, read before the rows are known.
void spa_of(const given_values& given, spa_frame& spa)
{
    // The method starts as spa even for rows that are not calendar instants. method_given records
    // whether it was asked for, so that instants_of refuses an explicit --position=spa there and
    // lets the unasked default pass.
    spa.method = position_method::spa;
    if (given[option_id::position]) {
        spa.method = word_value(option_id::position, *given[option_id::position], position_words);
        spa.method_given = true;
    }
    if (given[option_id::elevation]) {
        spa.elevation = site_value(given, option_id::elevation, {-500.0f, 9000.0f});
        // Kept beside the value so that an elevation of 0 that was given can be told from one that
        // was not.
        spa.elevation_given = true;
    }
    if (given[option_id::pressure]) {
        // The limits span the single-precision range, so that 0 and negative numbers reach the
        // test below and are refused as "not above 0" instead of by a range that means nothing to
        // the user.
        spa.pressure = site_value(given, option_id::pressure, {-3.0e38f, 3.0e38f});
        if (!(spa.pressure > 0))
            refuse_option(option_id::pressure,
                          quoted(*given[option_id::pressure]) + " is not above 0");
    }
    if (given[option_id::temperature])
        spa.temperature = site_value(given, option_id::temperature, {-273.0f, 1000.0f});
    if (given[option_id::delta_t])
        spa.delta_t = site_value(given, option_id::delta_t, {-10000.0f, 10000.0f});
    if (given[option_id::refraction])
        spa.refraction =
            word_value(option_id::refraction, *given[option_id::refraction], refraction_words);
    // Without the option the fold stays unset, and check_single_time takes that as the order to
    // refuse a clock time that the zone skips or shows twice.
    if (given[option_id::tz_fold])
        spa.fold = word_value(option_id::tz_fold, *given[option_id::tz_fold], fold_words);
}

void frame_of(const given_values& given, request& wanted)
{
    time_frame& frame = wanted.ranges.frame;
    // Must run before surface_of and the branches of request_parts, which read the azimuth origin,
    // the clock and the two optionals from here.
    wanted.longitude = longitude_of(given);
    wanted.utc_offset = utc_offset_of(given);
    frame.declination = declination_of(given);
    // --at and --tz imply --clock, so the later code asks frame.clock and not the option itself.
    frame.clock = given[option_id::clock] || given[option_id::at] || given[option_id::tz];
    spa_of(given, frame.spa);
    // The frame holds 0 for a longitude or an offset that was not given. Whether it was given can
    // be seen only in wanted.longitude and wanted.utc_offset, and those are what the checks test.
    frame.longitude = wanted.longitude.value_or(0.0);
    frame.utc_offset = wanted.utc_offset.value_or(0.0);
    wanted.azimuth_north = north_of(given);
}

void output_of(const given_values& given, request& wanted)
{
    // Runs first of the parts, because the chart options, the horizon and the summary are all
    // judged by the format.
    if (given[option_id::format])
        wanted.format = format_of(*given[option_id::format]);
    if (given[option_id::columns]) {
        // A carpet of a weather file's sunshine is coloured by the one column it names.
        bool carpet = wanted.format == output_format::svg && given[option_id::weather] &&
                      given[option_id::chart] && *given[option_id::chart] == "carpet";
        // For the carpet the word must be written out, and --weather must be there too; any other
        // chart with --columns is refused here, before its kind is looked at. How many columns a
        // carpet may have is left to weather_chart_of.
        if (wanted.format != output_format::csv && wanted.format != output_format::json && !carpet)
            refuse("--columns: only the csv and json formats have columns");
        wanted.columns = columns_of(*given[option_id::columns]);
    }
    if (given[option_id::output]) {
        if (given[option_id::output]->empty())
            refuse_option(option_id::output, "the file name is empty");
        wanted.output = given[option_id::output];
    }
}

constexpr std::pair<std::string_view, decompose_model> decompose_words[] = {
    {"erbs", decompose_model::erbs}, {"disc", decompose_model::disc}};

// What a tracker's rows and a horizon need of the form; the model's GHI.
void surroundings_of(const given_values& given, request& wanted)
{
    // Reads the format and the kind of chart, so it comes after output_of and chart_of. For the
    // horizon it keeps the file name; the file is not opened here.
    if (given[option_id::horizon]) {
        if (given[option_id::horizon]->empty())
            refuse_option(option_id::horizon, "the file name is empty");
        // A weather file's charts and sums take the light under the horizon.
        bool weather = given[option_id::weather].has_value();
        // The records form is refused even for a weather file. An svg passes when it is a sun path
        // or when the rows come from a weather file.
        if (wanted.format == output_format::records ||
            (wanted.format == output_format::svg && wanted.chart.kind != chart_kind::sun_path &&
             !weather))
            refuse_option(option_id::horizon,
                          "only the csv and json formats show the shade, and the sun path "
                          "(--chart=sunpath) the horizon");
        wanted.horizon = given[option_id::horizon];
    }
    if (given[option_id::decompose]) {
        // The word is read before the test for a weather file, so a misspelt model is reported as
        // such either way.
        wanted.decompose.forced =
            word_value(option_id::decompose, *given[option_id::decompose], decompose_words);
        if (!given[option_id::weather])
            refuse_option(option_id::decompose, "there is no weather file's GHI to decompose");
    }
}

// The records and the charts show the dialogue's codes only.
void check_tracked_form(const request& wanted)
{
    // Needs the codes, so it is called after site_of. With csv and json the trackers pass, since
    // default_columns_of adds columns for their angles.
    const auto& codes = wanted.ranges.codes;
    bool tracked = std::any_of(codes.begin(), codes.end(), is_tracked);
    if (!tracked)
        return;
    if (wanted.format == output_format::records)
        refuse("-c track, dual: the records form has the dialogue's codes only (ns, ew, fix); "
               "-f csv or json shows the trackers");
    if (wanted.format == output_format::svg)
        refuse("-c track, dual: the charts draw ns, ew and fix");
}

// Without --columns, for a table of ranges, CSV sets or timestamps: the columns before a
// weather file's (default_columns), then the trackers' where a code is tracked and the
// shade with a horizon. A weather file's rows take theirs in weather_of.
std::vector<column> default_columns_of(const request& wanted)
{
    // Reads the codes and the horizon, so request_of calls it on the finished request. With -c
    // track and a horizon the list ends with the tracker's three columns and then the shade.
    std::vector<column> columns = default_columns(false);
    const auto& codes = wanted.ranges.codes;
    if (std::any_of(codes.begin(), codes.end(), is_tracked))
        columns.insert(columns.end(),
                       {column::tracker_theta, column::surface_tilt, column::surface_azimuth});
    if (wanted.horizon)
        columns.push_back(column::shaded);
    return columns;
}

// A single -t in the zone: each day of the table must have exactly that clock time,
// unless --tz-fold picks one of two, or one side of a gap.
void check_single_time(const given_values& given, const range_table& table)
{
    // Needs spa.zone and clock_times, both set by instants_of just before the call. With a fold
    // given there is nothing to refuse, as the fold names the instant to take.
    const spa_frame& spa = table.frame.spa;
    if (spa.fold)
        return;
    std::int64_t seconds = table.frame.clock_times->first;
    // Each day is looked at on its own, since one clock time can be plain on 364 days of a year
    // and skipped or doubled on the others. The first day that fails is the one named.
    for (std::uint64_t d = 0; d < table.days.count; ++d) {
        std::int64_t day = table.days.first + static_cast<std::int64_t>(d) * table.days.step;
        // The local time is passed as seconds since 1970 on the zone's clock: serial 1 at 12:30 is
        // 86400 + 45000 = 131400. A count of 1 is a plain instant; any other count means a time
        // the clocks skip or repeat.
        zones::local_matches found = zones::local_to_utc(*spa.zone, day * 86400 + seconds);
        if (found.count == 1)
            continue;
        // Ten characters, the length of YYYY-MM-DD, which put_date writes into in place.
        std::string date(10, ' ');
        put_date(date.data(), date_of(day));
        // A single time can also come from --times with equal ends, so the message must name the
        // option that was really used; one of the two is sure to be given, as the default range
        // has many times.
        option_id given_as = given[option_id::time] ? option_id::time : option_id::times;
        refuse_option(given_as, quoted(*given[given_as]) + " on " + date + " " + fold_fault(found));
    }
}

// The years the Solar Position Algorithm holds for.
constexpr int first_spa_year = zones::first_supported_year;
// The limits come from the zone code, so the years that the position and the zones accept cannot
// drift apart.
constexpr int last_spa_year = zones::last_supported_year;

// What a table of ranges asks of the instants: --position=spa only of calendar instants,
// within the algorithm's years; the zone of --tz, and a single -t that names exactly one
// instant of each day there (or --tz-fold says which).
void instants_of(const given_values& given, request& wanted)
{
    // Runs after ranges_of, whose days and times it reads. When it returns, a table with --tz has
    // its zone and its clock seconds set; one without is left as it was.
    range_table& table = wanted.ranges;
    spa_frame& spa = table.frame.spa;
    // A row is a calendar instant only with both a date and a clock time. A day number has no
    // year, and solar time is not tied to a clock.
    bool instants = table.days.dated && table.frame.clock;
    if (spa.method_given && spa.method == position_method::spa && !instants)
        refuse(std::string("--position=spa needs calendar instants: ") +
               (table.days.dated ? "" : "dates (--date or --dates)") +
               (!table.days.dated && !table.frame.clock ? " and " : "") +
               (table.frame.clock ? "" : "clock times (--clock or --tz)"));
    // These stay at 1970 only for days that are not dates, and for those --tz is refused before
    // the years are used.
    int first_year = 1970;
    int last_year = 1970;
    if (table.days.dated) {
        std::int64_t last =
            table.days.first + static_cast<std::int64_t>(table.days.count - 1) * table.days.step;
        first_year = date_of(table.days.first).year;
        last_year = date_of(last).year;
        if (instants && spa.method == position_method::spa &&
            (first_year < first_spa_year || last_year > last_spa_year))
            refuse_option(given[option_id::date] ? option_id::date : option_id::dates,
                          "the year " + std::to_string(last_year) +
                              " is outside the Solar Position Algorithm's " +
                              std::to_string(first_spa_year) + " to " +
                              std::to_string(last_spa_year));
    }
    if (!given[option_id::tz]) {
        if (given[option_id::tz_fold])
            refuse("--tz-fold needs --tz");
        return;
    }
    // Must precede the opening of the zone, since the years it is opened for are taken from the
    // dates.
    if (!table.days.dated)
        refuse("--tz needs dates (--date or --dates): daylight saving depends on the day");
    zones::opened_zone opened = zones::open_zone(*given[option_id::tz], first_year, last_year);
    if (!opened.value)
        refuse_option(option_id::tz, opened.error);
    spa.zone = std::make_shared<const zones::zone>(std::move(*opened.value));
    // Times written as HH:MM have set the seconds already, and those are exact. Decimal hours are
    // converted here, so from this point a table with a zone has clock seconds however its times
    // were written.
    if (!table.frame.clock_times) {
        table.frame.clock_times = clock_seconds_of(table.times);
        table.frame.clock_times->single = table.times.count == 1;
    }
    // The clock time is checked only when it is the sole time of each day. A range may cross a
    // change of the clocks, and it is not refused for that.
    if (table.times.count != 1)
        return;
    check_single_time(given, table);
}

// --tz for the rows of a file (-i, --at): the zone is checked here, and read for the
// rows' years as they come (zone_clock).
void file_zone_of(const given_values& given, request& wanted)
{
    if (!given[option_id::tz]) {
        if (given[option_id::tz_fold])
            refuse("--tz-fold needs --tz");
        return;
    }
    // The zone determines the offset at each instant, so a fixed one beside it could contradict
    // it.
    refuse_together(given, option_id::tz, {option_id::utc_offset});
    // The rows have not been read, so their years are unknown; opening the zone for 1970 alone is
    // enough to refuse a wrong name before any row is computed.
    zones::opened_zone opened = zones::open_zone(*given[option_id::tz], 1970, 1970);
    if (!opened.value)
        refuse_option(option_id::tz, opened.error);
    wanted.ranges.frame.spa.zone = std::make_shared<const zones::zone>(std::move(*opened.value));
}

// --now: the table of one row, the present second on the site's clock.
request present_instant(const given_values& given, request& wanted)
{
    // --tz-fold is refused because the present instant is already one of the two; which one is
    // worked out below.
    refuse_together(given, option_id::now,
                    {option_id::day, option_id::days, option_id::date, option_id::dates,
                     option_id::time, option_id::times, option_id::chart, option_id::tz_fold});
    if (!wanted.longitude)
        refuse("--now needs --longitude");
    // A clock is needed to write the row's date and time, and either option gives one, but not
    // both together.
    if (!given[option_id::tz] && !wanted.utc_offset)
        refuse("--now needs --tz or --utc-offset");
    if (given[option_id::tz])
        refuse_together(given, option_id::tz, {option_id::utc_offset});
    range_table& table = wanted.ranges;
    site_of(given, wanted);
    std::int64_t utc = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // Rounded to whole seconds: 5.75 hours become 20700. With --tz this is replaced below by the
    // zone's offset in force now.
    std::int64_t offset = std::llround(wanted.utc_offset.value_or(0) * 3600.0);
    spa_frame& spa = table.frame.spa;
    if (given[option_id::tz]) {
        int year = date_of(utc / 86400).year;
        // One year to either side, because near New Year the local date can lie in another year
        // than UTC.
        zones::opened_zone opened = zones::open_zone(*given[option_id::tz], year - 1, year + 1);
        if (!opened.value)
            refuse_option(option_id::tz, opened.error);
        spa.zone = std::make_shared<const zones::zone>(std::move(*opened.value));
        offset = zones::offset_at(*spa.zone, utc).seconds;
        // In an hour the clocks show twice, the one in force now.
        zones::local_matches found = zones::local_to_utc(*spa.zone, utc + offset);
        // When the clocks show this time twice, local_to_utc finds two instants. If the first is
        // not the present one, the present is the second, hence `later`. In the plain case the
        // value makes no difference.
        spa.fold = found.count > 1 && found.at[0].utc != utc ? tz_fold::later : tz_fold::earlier;
    }
    std::int64_t local = utc + offset;
    // Rounds down for times before 1970 as well, where plain division would round towards 0. For
    // local = -1 the day is -(86400 / 86400) = -1 and the second is -1 + 86400 = 86399, the last
    // second of 31 December 1969.
    std::int64_t day = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    std::int64_t second = local - day * 86400;
    // From here the table looks like one day with one clock time, whatever the options said. The
    // offset is the one in force now, so with --tz it includes daylight saving.
    table.frame.clock = true;
    table.frame.utc_offset = static_cast<double>(offset) / 3600.0;
    table.days = {day, 1, 1, true};
    table.frame.clock_times = clock_seconds{second, second, 1, true};
    table.frame.clock_text = true;
    // The hours are near the second and serve those that draw the times; clock_times above carries
    // the exact value.
    table.times.range = {hours_near(second), hours_near(second), hours_near(1)};
    table.times.count = 1;
    return wanted;
}

// Fills a request in a fixed order and leaves through the branch of the first row source found:
// weather file, CSV input, timestamps, present instant, sun path, then the table of ranges. Checks
// that belong to one source stand in its branch.
request request_parts(const given_values& given)
{
    request wanted;
    // The format comes first and the frame second; the chart options need the format, and the
    // horizon needs both the format and the chart's kind.
    output_of(given, wanted);
    frame_of(given, wanted);
    chart_of(given, wanted);
    surroundings_of(given, wanted);
    if (given[option_id::weather]) {
        // A weather file is one site's.
        refuse_together(given, option_id::weather, {option_id::sites, option_id::threads});
        weather_of(given, wanted);
        return wanted;
    }
    // Past the weather branch, so months, carpet or orientation has no rows to draw. Likewise the
    // options in the loop below would be without effect, and they are refused instead of ignored.
    if (wanted.sunshine)
        refuse("--chart=" + *given[option_id::chart] +
               ": the chart draws a weather file's rows (--weather)");
    for (option_id id : {option_id::sky, option_id::albedo, option_id::label, option_id::summary,
                         option_id::tilts, option_id::azimuths})
        if (given[id])
            refuse_option(id, "only the rows of a weather file (--weather) take it");
    bool clock = wanted.ranges.frame.clock;
    bool sun_path = wanted.chart.kind == chart_kind::sun_path;
    if (given[option_id::input]) {
        if (sun_path)
            refuse("--chart=sunpath: the sun path is drawn for the days of the command line, "
                   "not from --input");
        // The file's columns carry these values row by row. Refusing the options avoids the
        // question of which of the two would hold.
        for (option_id id : set_options)
            if (given[id])
                refuse("--input and " + name_of(id) + " cannot both be given");
        for (option_id id : tracker_options)
            if (given[id])
                refuse_option(id, "only the track code (-c track) has a tracker axis");
        if (given[option_id::input]->empty())
            refuse_option(option_id::input, "the file name is empty");
        wanted.input = given[option_id::input];
        // Without --tz this just makes sure that --tz-fold does not stand alone.
        file_zone_of(given, wanted);
        return wanted;
    }
    if (given[option_id::at]) {
        // chart_of has turned the word into a kind by now. An explicit --chart=auto passes, since
        // it asks for what would happen anyway.
        if (given[option_id::chart] && wanted.chart.kind != chart_kind::automatic)
            refuse("--chart=" + *given[option_id::chart] +
                   ": the chart of --at runs over the timestamps' dates and times (--chart=auto)");
        refuse_together(given, option_id::at,
                        {option_id::day, option_id::days, option_id::date, option_id::dates,
                         option_id::time, option_id::times});
        if (given[option_id::at]->empty())
            refuse_option(option_id::at, "the file name is empty");
        // The site is read before the codes are checked against the format, because site_of is
        // what fills the codes.
        site_of(given, wanted);
        check_tracked_form(wanted);
        if (!wanted.longitude)
            refuse("--at needs --longitude");
        file_zone_of(given, wanted);
        wanted.at = given[option_id::at];
        return wanted;
    }
    if (given[option_id::now])
        return present_instant(given, wanted);
    bool zoned = given[option_id::tz].has_value();
    if (zoned) {
        refuse_together(given, option_id::tz, {option_id::utc_offset});
        if (!wanted.longitude)
            refuse("--tz needs --longitude");
    } else if (clock && (!wanted.longitude || !wanted.utc_offset)) {
        // Reached with a clock but no zone. Turning clock time into solar time takes both the
        // longitude and the offset; with --tz the zone stands for the offset, so only the
        // longitude is asked for above.
        refuse("--clock needs --longitude and --utc-offset");
    }
    // Taken before ranges_of, which would read the default times and check the size of a table
    // that a sun path does not have.
    if (sun_path) {
        sun_path_of(given, wanted);
        if (zoned)
            sun_path_zone_of(given, wanted);
        check_tracked_form(wanted);
        return wanted;
    }
    // The order is fixed: the days and times first, then the instants they name, then the codes
    // against the format, and the chart last, since it asks which axis of the finished table
    // varies.
    ranges_of(given, wanted);
    instants_of(given, wanted);
    check_tracked_form(wanted);
    if (wanted.format == output_format::svg)
        check_chart(wanted);
    return wanted;
}

// --sites and --threads: the rows of each site go to CSV or JSON, beside their id.
void sites_of(const given_values& given, request& wanted)
{
    if (given[option_id::threads]) {
        const std::string& text = *given[option_id::threads];
        // A text that is not plain digits gives nullopt, so -4 and 2.5 get the same refusal as 0
        // and 1025. The count is checked even when --sites is not given.
        std::optional<int> count = digits_value(text);
        if (!count || *count < 1 || *count > 1024)
            refuse_option(option_id::threads,
                          quoted(text) + " is not a whole number from 1 to 1024");
        wanted.threads = static_cast<unsigned>(*count);
    }
    if (!given[option_id::sites])
        return;
    if (given[option_id::sites]->empty())
        refuse_option(option_id::sites, "the file name is empty");
    if (given[option_id::input])
        refuse("--sites: the rows of --input carry their own site");
    // Records are the default by the help text, so --sites needs -f csv or json to be given.
    if (wanted.format == output_format::records || wanted.format == output_format::svg)
        refuse("--sites: the rows carry the site's id, which -f csv or json shows");
    wanted.sites = given[option_id::sites];
}

request request_of(const given_values& given)
{
    request wanted = request_parts(given);
    // Given columns are left alone, and a weather file's were set by weather_of, so neither is
    // overwritten. The defaults have to wait for request_parts, since they depend on the codes and
    // the horizon.
    if (!given[option_id::columns] && !wanted.weather)
        wanted.columns = default_columns_of(wanted);
    // Appended after the defaults, so the id is the last column. With --columns the list is kept
    // as typed, with an id only if it was named.
    if (given[option_id::sites] && !given[option_id::columns])
        wanted.columns.push_back(column::id);
    sites_of(given, wanted);
    return wanted;
}

// The options given, or the answer to --help or --version.
std::optional<request> read_given(std::span<const std::string_view> arguments, given_values& given)
{
    // Returns a request only for --help or --version; otherwise it fills `given` and returns
    // nullopt. The texts are stored as they are, and a bad value is found later by the function
    // that reads it.
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        const option_form* form = nullptr;
        std::optional<std::string_view> value;
        std::string shown(argument);
        // There are no plain arguments, so whatever follows "--" is refused, and so is a lone "-",
        // which has meaning only as the value of an option.
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            refuse("unexpected argument " + quoted(argument));
        } else if (argument == "--") {
            options_ended = true;
            continue;
        } else if (argument.starts_with("--")) {
            // --tilt=30 is split at the first equals sign, so a value may contain others. With
            // nothing after the sign the value is empty but present, and the next argument is not
            // taken in its place.
            std::size_t equals = argument.find('=');
            shown = argument.substr(0, equals);
            form = find_long(shown);
            if (form && equals != std::string_view::npos)
                value = argument.substr(equals + 1);
        } else {
            // In -l43 the value is 43, joined to the letter. `shown` is cut to the two characters
            // of the option, which is what a refusal should quote.
            shown = argument.substr(0, 2);
            form = find_short(argument[1]);
            if (form && argument.size() > 2)
                value = argument.substr(2);
        }
        if (!form)
            refuse("unknown option " + quoted(shown));
        if (!form->takes_value) {
            if (value)
                refuse_option(form->id, "takes no value");
            // These two are plain switches: an empty text marks them as given and the reading goes
            // on. The others without a value are --help and --version, which answer at once, so
            // later arguments are not looked at.
            if (form->id == option_id::clock || form->id == option_id::now) {
                given[form->id] = "";
                continue;
            }
            request answered;
            answered.what =
                form->id == option_id::help ? request::action::help : request::action::version;
            return answered;
        }
        if (!value) {
            if (i + 1 == arguments.size())
                refuse_option(form->id, "needs a value");
            // The next argument is taken whole even when it begins with a dash, which is what lets
            // --longitude -5 work.
            value = arguments[++i];
        }
        // A repeated option overwrites the earlier text, so the last one holds.
        given[form->id] = std::string(*value);
    }
    return std::nullopt;
}

// A site's fields stand for the options of the same names; a zone of its own replaces
// the command line's offset, and an offset of its own the command line's zone.
void put_site(given_values& given, const site_fields& site)
{
    // Listed in the order of site_column, because the loop below uses one index for both. A column
    // added to the sites file needs its option at the same place here.
    constexpr option_id options[site_column_count] = {
        option_id::latitude, option_id::longitude, option_id::elevation, option_id::utc_offset,
        option_id::tz,       option_id::tilt,      option_id::azimuth,   option_id::code};
    const auto& tz = site.values[static_cast<std::size_t>(site_column::tz)];
    const auto& offset = site.values[static_cast<std::size_t>(site_column::utc_offset)];
    // A zone and an offset refuse each other later, so a site's zone must clear an offset from the
    // command line, and the reverse below. A site with both keeps both, and request_parts then
    // refuses the pair.
    if (tz && !offset)
        given[option_id::utc_offset].reset();
    if (offset && !tz)
        given[option_id::tz].reset();
    // A field that the site leaves out keeps the command line's text, so the options serve as
    // defaults for the sites.
    for (std::size_t c = 0; c < site_column_count; ++c)
        if (site.values[c])
            given[options[c]] = *site.values[c];
}

} // namespace

std::string usage_text()
{
    std::string text = "Usage: solar-table [OPTION]...\n"
                       "Tables of the solar angles of beam radiation for whole days and years.\n"
                       "\n";
    // Walks the table in its own order, which is thus the order of the help. --help and --version
    // have no help text and are skipped; the line after the loop lists them.
    for (const option_form& form : option_forms)
        if (!form.help.empty())
            add_help(text, form);
    text += "  -h, --help, --version\n"
            "\n"
            "A long option may be shortened to any prefix that names it alone (--lat=43).\n";
    return text;
}

request read_command_line(std::span<const std::string_view> arguments)
{
    given_values given;
    if (std::optional<request> answered = read_given(arguments, given))
        return *answered;
    // Only the file name is checked and returned here. The other options cannot be judged yet:
    // --latitude, for one, may be absent because the sites supply it.
    if (given[option_id::sites]) {
        // Each site's rows are read with its own fields (read_site_command_line).
        // A weather file is one site's.
        if (given[option_id::weather])
            refuse_together(given, option_id::weather, {option_id::sites});
        request wanted;
        wanted.sites = given[option_id::sites];
        if (given[option_id::sites]->empty())
            refuse_option(option_id::sites, "the file name is empty");
        return wanted;
    }
    return request_of(given);
}

request read_site_command_line(std::span<const std::string_view> arguments, const site_fields& site)
{
    // Reads the same arguments again for each site, so one site's fields do not leak into the
    // next. The fields are laid over the options before anything is checked, and the site's values
    // then pass the same checks as typed ones.
    given_values given;
    (void)read_given(arguments, given);
    put_site(given, site);
    return request_of(given);
}

} // namespace table
