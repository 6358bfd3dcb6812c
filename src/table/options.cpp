/*
 * Turns the arguments into one request in two passes. read_command_line matches each argument to
 * the option table and stores its text in given_values; request_of then checks the texts together
 * and chooses between a CSV input and the ranges that ranges_of builds. Range ends are read twice,
 * as floats for the bounds and as exact decimals for the range, and the float reading must come
 * first because exact_value relies on it. Faults leave through refuse or refuse_option, so code
 * after a check can depend on it.
 */
#include "table/options.hpp"

#include "table/errors.hpp"
#include "table/number.hpp"

#include <algorithm>
#include <array>

namespace table {

const std::string_view usage_text =
    "Usage: solar-table [OPTION]...\n"
    "Tables of the solar angles of beam radiation for whole days and years.\n"
    "\n"
    "  -l, --latitude=DEG         site latitude, north positive; required\n"
    "  -d, --day=N                day of the year, or\n"
    "      --days=FIRST:LAST[:STEP]   a range of days (STEP defaults to 1); one of the two is "
    "required\n"
    "  -t, --time=H               solar time in hours, or\n"
    "      --times=FROM:TO:STEP   a range of times; default 0:24:1\n"
    "  -c, --code=LIST            ns, ew, fix, a comma-separated list of them, or all; default "
    "fix\n"
    "      --tilt=DEG             surface tilt for fix; default 0\n"
    "      --azimuth=DEG          surface azimuth for fix, 0 due south, east negative; default 0\n"
    "  -i, --input=FILE           read the input sets from a CSV file (- for standard input) "
    "instead\n"
    "                             of the options above: header line "
    "code,latitude,day,time,tilt,azimuth\n"
    "  -f, --format=FORMAT        records (default), csv or svg\n"
    "  -o, --output=FILE          write there instead of standard output\n"
    "      --help, --version\n";

namespace {

enum class option_id {
    latitude,
    day,
    days,
    time,
    times,
    code,
    tilt,
    azimuth,
    input,
    format,
    output,
    help,
    version,
};

struct option_form {
    option_id id;
    std::string_view name; // the long name, as messages show it
    char letter;           // 0 when there is no short form
    bool takes_value;
};

// The rows must stand in the order of option_id, because form_of indexes the table by id; a row
// out of place would make messages name the wrong option.
constexpr std::array<option_form, 13> option_forms{{
    {option_id::latitude, "--latitude", 'l', true},
    {option_id::day, "--day", 'd', true},
    {option_id::days, "--days", 0, true},
    {option_id::time, "--time", 't', true},
    {option_id::times, "--times", 0, true},
    {option_id::code, "--code", 'c', true},
    {option_id::tilt, "--tilt", 0, true},
    {option_id::azimuth, "--azimuth", 0, true},
    {option_id::input, "--input", 'i', true},
    {option_id::format, "--format", 'f', true},
    {option_id::output, "--output", 'o', true},
    {option_id::help, "--help", 0, false},
    {option_id::version, "--version", 0, false},
}};

constexpr std::size_t option_count = option_forms.size();

const option_form& form_of(option_id id) { return option_forms[static_cast<std::size_t>(id)]; }

std::string_view name_of(option_id id) { return form_of(id).name; }

// The last value given for each option.
struct given_values {
    // An empty optional means the option was not given; `--output=` stores an empty string, which
    // counts as given.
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

// Matches the whole name only, so an abbreviation such as `--lat` is reported as unknown.
const option_form* find_long(std::string_view name)
{
    for (const option_form& form : option_forms)
        if (form.name == name)
            return &form;
    return nullptr;
}

const option_form* find_short(char letter)
{
    for (const option_form& form : option_forms)
        if (form.letter != 0 && form.letter == letter)
            return &form;
    return nullptr;
}

// Marked as never returning, so that format_of can end on it without a return value.
[[noreturn]] void refuse_option(option_id id, const std::string& why)
{
    refuse(std::string(name_of(id)) + ": " + why);
}

float bounded_value(option_id id, std::string_view text, bounds limits)
{
    number_reading reading = read_bounded(text, limits);
    if (!reading.fault.empty())
        refuse_option(id, reading.fault);
    return reading.value;
}

decimal exact_value(option_id id, std::string_view text)
{
    decimal value = *parse_decimal(text); // read_number has checked the form
    // A lowest place of -60 still passes; -61 is refused.
    if (lowest_place(value) < -most_places)
        refuse_option(id, quoted(text) + " has more than " + std::to_string(most_places) +
                              " decimal places");
    return value;
}

// One value as a range of one: N:N:1.
range_axis single_axis(option_id id, const std::string& text, bounds limits)
{
    // Called for its checks alone: the axis keeps the exact decimal, and exact_value needs a text
    // already accepted.
    bounded_value(id, text, limits);
    decimal value = exact_value(id, text);
    return {{value, value, *parse_decimal("1")}, 1};
}

// Keeps empty pieces: `1:10` gives 1 and 10, `ns,` gives ns and an empty piece, and an empty text
// gives one empty piece, so the result is never empty. The pieces are views into the text, which
// must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        std::size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

// The checks run in the order that later steps need: the number of pieces, the form of each
// number, the exact values, then the step's sign and the range's direction before the values are
// counted. `step_optional` also picks FIRST and LAST over FROM and TO in the messages.
range_axis range_of(option_id id, const std::string& text, bounds limits, bool step_optional)
{
    std::vector<std::string_view> pieces = split(text, ':');
    if (pieces.size() != 3 && !(step_optional && pieces.size() == 2))
        refuse_option(id, quoted(text) + " is not " +
                              (step_optional ? "FIRST:LAST[:STEP]" : "FROM:TO:STEP"));
    // `1:10` is read as `1:10:1`, and the default step passes through the same checks as a given
    // one.
    std::string_view step_text = pieces.size() == 3 ? pieces[2] : "1";
    bounded_value(id, pieces[0], limits);
    bounded_value(id, pieces[1], limits);
    number_reading step = read_number(step_text);
    if (!step.fault.empty())
        refuse_option(id, step.fault);
    range_axis axis;
    axis.range = {exact_value(id, pieces[0]), exact_value(id, pieces[1]),
                  exact_value(id, step_text)};
    if (compare(axis.range.step, decimal{}) <= 0)
        refuse_option(id, "STEP " + quoted(step_text) + " is not above 0");
    // Equal ends pass, so `5:5` is a range of one day.
    if (compare(axis.range.from, axis.range.to) > 0)
        refuse_option(id, std::string(step_optional ? "FIRST " : "FROM ") + quoted(pieces[0]) +
                              " is above " + (step_optional ? "LAST " : "TO ") + quoted(pieces[1]));
    axis.count = count_values(axis.range, most_rows);
    return axis;
}

// A list keeps its own order, so `fix,ns` puts fix first, whereas `all` gives ns, ew, fix.
std::vector<solar::tracking> codes_of(const std::string& text)
{
    if (text == "all")
        return {solar::tracking::ns, solar::tracking::ew, solar::tracking::fix};
    std::vector<solar::tracking> codes;
    for (std::string_view piece : split(text, ',')) {
        if (piece == "all")
            refuse_option(option_id::code, "'all' stands alone, not in a list");
        solar::tracking code = solar::tracking::unknown;
        for (auto known : {solar::tracking::ns, solar::tracking::ew, solar::tracking::fix})
            if (piece == code_name(known))
                code = known;
        if (code == solar::tracking::unknown)
            refuse_option(option_id::code, quoted(piece) + " is not ns, ew, fix or all");
        if (std::find(codes.begin(), codes.end(), code) != codes.end())
            refuse_option(option_id::code, quoted(piece) + " is given twice");
        codes.push_back(code);
    }
    return codes;
}

output_format format_of(const std::string& text)
{
    if (text == "records")
        return output_format::records;
    if (text == "csv")
        return output_format::csv;
    if (text == "svg")
        return output_format::svg;
    refuse_option(option_id::format, quoted(text) + " is not records, csv or svg");
}

// One of a pair of options that exclude each other, or the default.
range_axis axis_of(const given_values& given, option_id single, option_id range, bounds limits,
                   const char* fallback)
{
    // Repeating one option is allowed and its last value counts, but between the two forms of an
    // axis there is no such ranking.
    if (given[single] && given[range])
        refuse(std::string(name_of(single)) + " and " + std::string(name_of(range)) +
               " cannot both be given");
    if (given[single])
        return single_axis(single, *given[single], limits);
    if (given[range])
        return range_of(range, *given[range], limits, range == option_id::days);
    // A null fallback marks an axis that must be given: the day has none, while the time falls
    // back to 0:24:1.
    if (!fallback)
        refuse(std::string(name_of(single)) + " or " + std::string(name_of(range)) +
               " is required");
    return range_of(range, fallback, limits, false);
}

range_table ranges_of(const given_values& given)
{
    range_table table;
    if (!given[option_id::latitude])
        refuse("--latitude is required");
    table.latitude =
        bounded_value(option_id::latitude, *given[option_id::latitude], latitude_bounds);
    table.days = axis_of(given, option_id::day, option_id::days, day_bounds, nullptr);
    table.times = axis_of(given, option_id::time, option_id::times, time_bounds, "0:24:1");
    table.codes = given[option_id::code] ? codes_of(*given[option_id::code])
                                         : std::vector<solar::tracking>{solar::tracking::fix};
    if (given[option_id::tilt])
        table.tilt = bounded_value(option_id::tilt, *given[option_id::tilt], tilt_bounds);
    if (given[option_id::azimuth])
        table.azimuth =
            bounded_value(option_id::azimuth, *given[option_id::azimuth], azimuth_bounds);
    if (row_count(table) > most_rows) {
        // The message blames the axis with more values, the time on a tie, by the option the user
        // gave: 366 days from --days against 100 times names --days. With neither time option
        // given, the time axis goes by --times.
        option_id widest = table.times.count >= table.days.count
                               ? (given[option_id::time] ? option_id::time : option_id::times)
                               : (given[option_id::day] ? option_id::day : option_id::days);
        refuse_option(widest,
                      "the table would have more than " + std::to_string(most_rows) + " rows");
    }
    return table;
}

// The options that choose the input sets, which a CSV input replaces.
constexpr option_id set_options[] = {option_id::latitude, option_id::day,    option_id::days,
                                     option_id::time,     option_id::times,  option_id::code,
                                     option_id::tilt,     option_id::azimuth};

// Format and output come first because they go with either source. With --input the function
// returns before ranges_of, so --latitude is not required and the ranges keep their defaults.
request request_of(const given_values& given)
{
    request wanted;
    if (given[option_id::format])
        wanted.format = format_of(*given[option_id::format]);
    if (given[option_id::output]) {
        if (given[option_id::output]->empty())
            refuse_option(option_id::output, "the file name is empty");
        wanted.output = given[option_id::output];
    }
    if (given[option_id::input]) {
        for (option_id id : set_options)
            if (given[id])
                refuse(std::string("--input and ") + std::string(name_of(id)) +
                       " cannot both be given");
        if (given[option_id::input]->empty())
            refuse_option(option_id::input, "the file name is empty");
        wanted.input = given[option_id::input];
        return wanted;
    }
    wanted.ranges = ranges_of(given);
    // The equality holds when both vary or neither does: counts of 1 and 25 pass, while 1 and 1,
    // or 365 and 25, are refused.
    if (wanted.format == output_format::svg &&
        (wanted.ranges.days.count > 1) == (wanted.ranges.times.count > 1))
        refuse("--format=svg: the chart needs exactly one of the day and the time to vary");
    return wanted;
}

} // namespace

request read_command_line(std::span<const std::string_view> arguments)
{
    given_values given;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        const option_form* form = nullptr;
        std::optional<std::string_view> value;
        std::string shown(argument);
        // There are no operands, so a lone `-` is refused here; in `-i -` it is taken further down
        // as the option's value. After `--` this test refuses whatever follows, a second `--`
        // included.
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            refuse("unexpected argument " + quoted(argument));
        } else if (argument == "--") {
            options_ended = true;
            continue;
        } else if (argument.starts_with("--")) {
            // Cut at the first `=` only, so `--output=a=b.csv` names the file a=b.csv. Without
            // one, substr takes the whole argument as the name.
            std::size_t equals = argument.find('=');
            shown = argument.substr(0, equals);
            form = find_long(shown);
            if (form && equals != std::string_view::npos)
                value = argument.substr(equals + 1);
        } else {
            // `-d5` gives the day the text 5, but `-d=5` gives it `=5`, as only long names are cut
            // at `=`.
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
            // Values stored so far are dropped unread, so `--latitude=abc --help` still answers
            // with help, while an unknown option before it is refused first.
            request answered;
            answered.what =
                form->id == option_id::help ? request::action::help : request::action::version;
            return answered;
        }
        if (!value) {
            if (i + 1 == arguments.size())
                refuse_option(form->id, "needs a value");
            // The next argument is taken whatever it looks like, so `--latitude -33` works, and
            // `--day --help` gives the day the text `--help`.
            value = arguments[++i];
        }
        // Copied, so the request does not depend on the arguments' storage; an earlier value of
        // the same option is overwritten.
        given[form->id] = std::string(*value);
    }
    return request_of(given);
}

} // namespace table
