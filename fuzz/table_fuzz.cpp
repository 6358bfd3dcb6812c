// solar-table in the process: random bytes as its command line and the CSV file it
// reads, the table made in memory. Every run must end with status 0, 1 or 2; a usage
// error (2) writes no table and says why with the hint to --help; a table holds, row
// by row, the values the geometry computes for that row's inputs as the command line
// and the file give them: the records as the dialogue's results file has them, the
// CSV fields as the shortest texts of the values, and a chart is one SVG document.
// A table in another form is made again as CSV (--format=csv added last) and held
// to the rows the same way. Only the first twelve CSV columns are held to values, so
// that columns added after them change nothing here.
//
// Input layout: the arguments one per line, up to the first empty line; the rest is
// the file that -i reads, whatever it names ("-" too). -o writes to memory whatever
// it names, so no input touches a file. Tables of more than `most_rows` rows from the
// command line are not made: they take longer, not other ways.
#include "recio/statement.hpp"
#include "solar/geometry.hpp"
#include "solar/record_fields.hpp"
#include "solar/results_layout.hpp"
#include "support/terminal.hpp"
#include "table/csv_input.hpp"
#include "table/errors.hpp"
#include "table/options.hpp"
#include "table/progress.hpp"
#include "table/record_items.hpp"
#include "table/rows.hpp"
#include "table/run.hpp"
#include "table/writers.hpp"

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
constexpr std::size_t held_columns = 12;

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

// The inputs the loop of the ranges hands to a writer.
class capture final : public table::row_writer {
public:
    explicit capture(std::vector<solar::input_set>& inputs) : inputs_(inputs) {}
    void begin() override {}
    void row(const solar::input_set& input, const solar::results&) override
    {
        inputs_.push_back(input);
    }
    void end() override {}

private:
    std::vector<solar::input_set>& inputs_;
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

// The inputs of the rows as the table reads them, each with the geometry's results
// computed here; nullopt for a usage error in the file.
std::optional<std::vector<row>> rows_of(const table::request& wanted, const std::string& file,
                                        bool chart)
{
    std::vector<solar::input_set> inputs;
    if (wanted.input) {
        int fd = memory_file(file);
        try {
            table::csv_options options;
            options.name = *wanted.input == "-" ? "standard input" : *wanted.input;
            options.chart = chart;
            inputs = table::read_csv_sets(fd, options).rows;
        } catch (const table::usage_error&) {
            ::close(fd);
            return std::nullopt;
        }
        ::close(fd);
    } else {
        // The loop of the ranges gives the inputs; the results are computed below.
        capture walked(inputs);
        table::progress none(table::row_count(wanted.ranges), false, table::progress::clock::now());
        table::write_rows(wanted.ranges, walked, none);
    }
    std::vector<row> rows;
    for (const solar::input_set& input : inputs)
        rows.push_back({input, solar::compute(input)});
    return rows;
}

std::string shortest(float value)
{
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// The first twelve fields of each CSV line against the rows.
void check_csv(const std::string& csv, const std::vector<row>& rows)
{
    std::string_view header = table::csv_header.substr(0, table::csv_header.size() - 1);
    std::string_view rest = csv;
    std::size_t end = rest.find('\n');
    std::string_view first = rest.substr(0, end);
    if (end == std::string_view::npos || !first.starts_with(header) ||
        !(first.size() == header.size() || first[header.size()] == ','))
        violation("the CSV header is wrong", csv);
    rest.remove_prefix(end + 1);
    for (const row& r : rows) {
        end = rest.find('\n');
        if (end == std::string_view::npos)
            violation("the CSV has fewer lines than rows", csv);
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        solar::record_fields fields =
            solar::make_record_fields(table::code_name(r.input.code), r.input, r.results);
        const float reals[] = {fields.latitude,
                               fields.day_number,
                               fields.solar_time,
                               fields.slope,
                               fields.surface_azimuth,
                               solar::display_degrees(r.results.declination, r.results.deg_to_rad),
                               r.results.sunset_hour_angle,
                               fields.incidence_angle,
                               fields.zenith_angle,
                               fields.rb_ratio};
        std::vector<std::string> expected{std::string(table::code_name(r.input.code))};
        for (float value : reals)
            expected.push_back(shortest(value));
        expected.push_back(std::to_string(fields.day_length));
        std::string_view field_text = line;
        for (std::size_t i = 0; i < held_columns; ++i) {
            std::size_t comma = field_text.find(',');
            std::string_view field = field_text.substr(0, comma);
            if (field != expected[i])
                violation("CSV column " + std::to_string(i + 1) + " is not " + expected[i], line);
            bool last = i + 1 == held_columns;
            if (comma == std::string_view::npos && !last)
                violation("a CSV line has fewer than twelve fields", line);
            field_text =
                comma == std::string_view::npos ? std::string_view() : field_text.substr(comma + 1);
        }
    }
    if (!rest.empty())
        violation("the CSV has more lines than rows", csv);
}

void check_records(const std::string& records, const std::vector<row>& rows)
{
    std::string expected = recio::format_record(solar::header_format, {});
    recio::record_format data(solar::data_format);
    for (const row& r : rows) {
        solar::record_fields fields =
            solar::make_record_fields(table::code_name(r.input.code), r.input, r.results);
        auto items = table::record_items(fields);
        expected += data.edit(items);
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
        if (!run.errors.empty())
            violation("a run that succeeded wrote to standard error", run.errors);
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
        if (run.status != 0 || run.table != table::usage_text)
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
    bool chart = wanted->format == table::output_format::svg;
    std::optional<std::vector<row>> rows = rows_of(*wanted, input.file, chart);
    if (!rows) {
        if (run.status != 2)
            violation("a refused file ended with status " + std::to_string(run.status));
        return;
    }
    if (run.status != 0)
        return;
    // A form added later is only made again as CSV.
    if (wanted->format == table::output_format::csv) {
        check_csv(run.table, *rows);
        return;
    }
    if (wanted->format == table::output_format::records)
        check_records(run.table, *rows);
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
    std::optional<table::request> csv_wanted = request_of(*csv);
    check_csv(again.table, *rows_of(*csv_wanted, input.file, false));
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
