// solar-table in the process: random bytes as its command line and the file it
// reads, the table made in memory. Every run must end with status 0, 1 or 2; a usage
// error (2) writes no table and says why with the hint to --help; a table holds, row
// by row, the values the geometry computes for that row's inputs as the command line
// and the file give them (each row's results, as the table's loop hands them to its
// writer, are solar::compute's for its input set): the records as the dialogue's
// results file has them, in CSV the first twelve columns (code to day_length) the
// shortest texts of the values wherever --columns puts them, JSON one object a row,
// a chart one SVG document. A table in another form is made again as CSV
// (--format=csv added last) and held to the rows the same way. Columns other than
// the first twelve are only held to be known ones, so that columns added later change
// nothing here.
//
// Input layout: the arguments one per line, up to the first empty line; the rest is
// the file that -i, --at and -w read, whatever they name ("-" too). -o writes to memory
// whatever it names, so no input touches a file. Tables of more than `most_rows` rows
// from the command line are not made: they take longer, not other ways.
#include "recio/statement.hpp"
#include "solar/geometry.hpp"
#include "solar/record_fields.hpp"
#include "solar/results_layout.hpp"
#include "support/same_results.hpp"
#include "support/terminal.hpp"
#include "table/cli/options.hpp"
#include "table/inputs/weather_input.hpp"
#include "table/output/progress.hpp"
#include "table/rows/rows.hpp"
#include "table/rows/weather_rows.hpp"
#include "table/run.hpp"
#include "table/values/errors.hpp"
#include "table/values/number.hpp"
#include "table/writers/columns.hpp"
#include "table/writers/writers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

// From the sanitizers' run-time, when there is one (a replay may run without).
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

constexpr std::uint64_t most_rows = 2000;
constexpr std::string_view hint = "Try 'solar-table --help'.\n";

int diagnostics = 2; // the fuzzer's own standard error, while the runs take fd 2

[[noreturn]] void violation(const std::string& what, std::string_view bytes = {})
{
    std::string text = "table_fuzz: " + what;
    if (!bytes.empty())
        text += ": \"" + std::string(bytes.substr(0, 2000)) + "\"";
    text += "\n";
    (void)!::write(diagnostics, text.data(), text.size());
    std::abort();
}

struct fuzz_input {
    std::vector<std::string> arguments;
    std::string file;
};

fuzz_input split_input(std::string_view bytes)
{
    fuzz_input input;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (line.empty()) {
            input.file = std::string(bytes);
            break;
        }
        input.arguments.emplace_back(line);
    }
    return input;
}

int memory_file(std::string_view bytes)
{
    int fd = support::file_holding(bytes);
    if (fd < 0)
        violation("cannot make a memory file");
    return fd;
}

std::string whole_file(int fd)
{
    std::string bytes;
    char chunk[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<std::size_t>(n));
    return bytes;
}

struct outcome {
    int status = -1;
    std::string table;
    std::string errors;
};

outcome run_in_memory(const std::vector<std::string>& arguments, const std::string& file)
{
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    int input = memory_file(file);
    int errors = memory_file("");
    outcome result;
    {
        support::descriptor_swap swap(2, errors);
        result.status = table::run(views, {input, &result.table});
    }
    result.errors = whole_file(errors);
    ::close(input);
    ::close(errors);
    return result;
}

// ---- what the table must hold ----

struct row {
    solar::input_set input;
    solar::results results;
};

// The rows the table's loop hands to a writer.
class capture final : public table::row_writer {
public:
    explicit capture(std::vector<table::table_row>& rows) : rows_(rows) {}
    void begin() override {}
    void row(const table::table_row& row) override { rows_.push_back(row); }
    void end() override {}

private:
    std::vector<table::table_row>& rows_;
};

// The request of the command line, or nullopt for a usage error.
std::optional<table::request> request_of(const std::vector<std::string>& arguments)
{
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    try {
        return table::read_command_line(views);
    } catch (const table::usage_error&) {
        return std::nullopt;
    }
}

// The rows as the table reads them (the loop of the ranges, or the rows of the file),
// each with its results as the geometry computes them for its inputs; nullopt for a
// usage error in the file.
void weather_rows(const table::request& wanted, int fd, table::row_writer& rows,
                  table::progress& none);
std::vector<row> rows_checked(const std::vector<table::table_row>& walked);

std::optional<std::vector<row>> rows_of(const table::request& wanted, const std::string& file)
{
    int fd = memory_file(file);
    std::vector<table::table_row> walked;
    try {
        capture rows(walked);
        table::progress none(0, false, table::progress::clock::now());
        if (wanted.weather) {
            weather_rows(wanted, fd, rows, none);
            ::close(fd);
            return rows_checked(walked);
        }
        table::file_rows read = table::read_file_rows(wanted, {fd, nullptr});
        if (read.from_file)
            table::write_rows(read.sources, rows, none);
        else
            table::write_rows(wanted.ranges, rows, none);
    } catch (const table::usage_error&) {
        ::close(fd);
        return std::nullopt;
    }
    ::close(fd);
    return rows_checked(walked);
}

// The rows a weather file gives, record after record; a fault in the file is a usage
// error, as the table tells it.
void weather_rows(const table::request& wanted, int fd, table::row_writer& rows,
                  table::progress& none)
{
    try {
        weather::descriptor_source bytes(fd);
        weather::reader records = weather::open(bytes, "");
        table::weather_table site = table::weather_table_of(records.site(), wanted, "file");
        table::write_rows(records, site, rows, none);
    } catch (const weather::read_error& error) {
        table::refuse(error.what());
    }
}

// Each walked row with its results as the geometry computes them for its inputs.
std::vector<row> rows_checked(const std::vector<table::table_row>& walked)
{
    std::vector<row> rows;
    for (const table::table_row& walked_row : walked) {
        row computed{walked_row.input, solar::compute(walked_row.input)};
        if (walked_row.spa) {
            // The exact sun replaces the geometry's: it only has to be a sun of this sky.
            const table::table_row& r = walked_row;
            double zenith = r.results.zenith_angle / r.results.deg_to_rad;
            if (!(zenith >= 0 && zenith <= 180) || std::fabs(r.sun.altitude + zenith - 90) > 1e-3)
                violation("a row's exact sun is not a sun of the sky");
            rows.push_back({r.input, r.results});
            continue;
        }
        if (!same_results(computed.results, walked_row.results))
            violation("a row's results are not the geometry's for its inputs");
        rows.push_back(computed);
    }
    return rows;
}

std::string shortest(float value)
{
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// The text a column of the first twelve shows for a row; nullopt for another column,
// and for the azimuth as a compass bearing.
std::optional<std::string> expected_field(std::string_view name, const row& r, bool north)
{
    const solar::input_set& in = r.input;
    const solar::results& out = r.results;
    auto degrees = [&](float radians) {
        return shortest(solar::display_degrees(radians, out.deg_to_rad));
    };
    if (name == "code")
        return std::string(table::code_name(in.code));
    if (name == "latitude")
        return shortest(in.latitude);
    if (name == "day")
        return shortest(in.day_number);
    if (name == "time")
        return shortest(in.solar_time);
    if (name == "tilt")
        return degrees(out.slope);
    if (name == "azimuth" && !north)
        return degrees(out.surface_azimuth);
    if (name == "declination")
        return degrees(out.declination);
    if (name == "sunset_hour_angle")
        return shortest(out.sunset_hour_angle);
    if (name == "incidence")
        return degrees(out.incidence_angle);
    if (name == "zenith")
        return degrees(out.zenith_angle);
    if (name == "rb")
        return shortest(out.rb_ratio);
    if (name == "day_length")
        return std::to_string(out.day_length);
    return std::nullopt;
}

// Each line against its row, by the header's names: every column a known one, the
// first twelve holding their values; the others are not looked at.
void check_csv(const std::string& csv, const std::vector<row>& rows, bool north)
{
    if (csv.empty() || csv.back() != '\n')
        violation("the CSV does not end with a line end", csv);
    std::vector<std::string_view> lines =
        table::split(std::string_view(csv).substr(0, csv.size() - 1), '\n');
    std::vector<std::string_view> names = table::split(lines.front(), ',');
    for (std::string_view name : names)
        if (!table::column_named(name))
            violation("the CSV header names an unknown column", lines.front());
    if (lines.size() != rows.size() + 1)
        violation("the CSV has " + std::to_string(lines.size() - 1) + " lines for " +
                      std::to_string(rows.size()) + " rows",
                  csv);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string_view> fields = table::split(lines[i + 1], ',');
        if (fields.size() != names.size())
            violation("a CSV line has not one field per column", lines[i + 1]);
        for (std::size_t c = 0; c < names.size(); ++c) {
            std::optional<std::string> expected = expected_field(names[c], rows[i], north);
            if (expected && fields[c] != *expected)
                violation("CSV column " + std::string(names[c]) + " is not " + *expected,
                          lines[i + 1]);
        }
    }
}

void check_lines(const std::string& json, const std::vector<row>& rows)
{
    std::vector<std::string_view> lines =
        json.empty() ? std::vector<std::string_view>{}
                     : table::split(std::string_view(json).substr(0, json.size() - 1), '\n');
    if (!json.empty() && json.back() != '\n')
        violation("the JSON Lines do not end with a line end", json);
    if (lines.size() != rows.size())
        violation("the JSON Lines are not one a row", json);
    for (std::string_view line : lines)
        if (!line.starts_with("{") || !line.ends_with("}"))
            violation("a JSON line is not an object", line);
}

void check_records(const std::string& records, const std::vector<row>& rows)
{
    std::string expected = recio::format_record(solar::header_format, {});
    for (const row& r : rows) {
        solar::record_fields fields =
            solar::make_record_fields(table::code_name(r.input.code), r.input, r.results);
        expected += recio::format_record(solar::data_format, solar::record_items(fields));
    }
    if (records != expected)
        violation("the records are not the dialogue's", records);
}

void check_chart(const std::string& svg)
{
    if (!svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ") ||
        !svg.ends_with("</svg>\n"))
        violation("the chart is not one SVG document", svg);
}

void check_messages(const outcome& run)
{
    switch (run.status) {
    case 0:
        // Only notes, each a line of its own (a header that --at skipped).
        for (std::size_t at = 0; at < run.errors.size(); at = run.errors.find('\n', at) + 1) {
            if (run.errors.compare(at, 19, "solar-table: note: ") != 0 ||
                run.errors.find('\n', at) == std::string::npos)
                violation("a run that succeeded wrote to standard error", run.errors);
        }
        return;
    case 1:
        if (!run.errors.starts_with("solar-table: ") || !run.errors.ends_with("\n"))
            violation("a failure without its message", run.errors);
        return;
    case 2:
        if (!run.table.empty())
            violation("a usage error wrote a table", run.table);
        if (!run.errors.starts_with("solar-table: ") ||
            !run.errors.ends_with("\n" + std::string(hint)) ||
            run.errors.size() <= 13 + 1 + hint.size())
            violation("a usage error without its message and hint", run.errors);
        return;
    default:
        violation("exit status " + std::to_string(run.status), run.errors);
    }
}

// The same command line with --format=csv last, when that asks for the same rows.
std::optional<std::vector<std::string>> as_csv(const std::vector<std::string>& arguments)
{
    std::vector<std::string> csv = arguments;
    csv.push_back("--format=csv");
    std::optional<table::request> wanted = request_of(csv);
    if (!wanted || wanted->what != table::request::action::table ||
        wanted->format != table::output_format::csv)
        return std::nullopt;
    return csv;
}

void check_run(const fuzz_input& input)
{
    std::optional<table::request> wanted = request_of(input.arguments);
    if (wanted && wanted->what == table::request::action::table && !wanted->input &&
        table::row_count(wanted->ranges) > most_rows)
        return;
    outcome run = run_in_memory(input.arguments, input.file);
    check_messages(run);
    if (!wanted) {
        if (run.status != 2)
            violation("a refused command line ended with status " + std::to_string(run.status));
        return;
    }
    if (wanted->what == table::request::action::help) {
        if (run.status != 0 || run.table != table::usage_text())
            violation("--help is not the usage", run.table);
        return;
    }
    if (wanted->what == table::request::action::version) {
        if (run.status != 0 || !run.table.starts_with("solar-table ") || !run.table.ends_with("\n"))
            violation("--version is not the version", run.table);
        return;
    }
    if (wanted->what != table::request::action::table)
        return;
    std::optional<std::vector<row>> rows = rows_of(*wanted, input.file);
    if (!rows) {
        if (run.status != 2)
            violation("a refused file ended with status " + std::to_string(run.status));
        return;
    }
    if (run.status != 0)
        return;
    // A weather file's sums are not its rows; that they are made is what is held here.
    if (wanted->weather_options.summary)
        return;
    // A form added later is only made again as CSV.
    if (wanted->format == table::output_format::csv) {
        check_csv(run.table, *rows, wanted->azimuth_north);
        return;
    }
    if (wanted->format == table::output_format::records)
        check_records(run.table, *rows);
    if (wanted->format == table::output_format::json)
        check_lines(run.table, *rows);
    if (wanted->format == table::output_format::svg)
        check_chart(run.table);
    std::optional<std::vector<std::string>> csv = as_csv(input.arguments);
    if (!csv)
        return;
    outcome again = run_in_memory(*csv, input.file);
    check_messages(again);
    if (again.status != 0)
        violation("the table as CSV ended with status " + std::to_string(again.status),
                  again.errors);
    check_csv(again.table, *rows, wanted->azimuth_north);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Sanitizer reports must reach the real standard error, not the captured one.
    diagnostics = ::fcntl(2, F_DUPFD_CLOEXEC, 10);
    if (diagnostics < 0)
        diagnostics = 2;
    if (__sanitizer_set_report_fd)
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(diagnostics)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check_run(split_input(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
