#include "table/run.hpp"

#include "platform/fd.hpp"
#include "platform/signals.hpp"
#include "runtime/errors.hpp"
#include "runtime/fp.hpp"
#include "table/csv_input.hpp"
#include "table/errors.hpp"
#include "table/options.hpp"
#include "table/output.hpp"
#include "table/progress.hpp"
#include "table/svg.hpp"
#include "table/writers.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <system_error>
#include <unistd.h>

#ifndef SOLAR_TABLE_VERSION
#error "SOLAR_TABLE_VERSION is set by the build"
#endif

namespace table {

namespace {

void say(int fd, const std::string& text)
{
    (void)platform::write_all(fd, text.data(), text.size());
}

void complain(const std::string& text) { say(platform::stderr_fd, "solar-table: " + text + "\n"); }

// The output of a run: memory, a named file or standard output ("-o -" is standard
// output, as "-i -" is standard input).
output& place_output(const run_streams& streams, const std::optional<std::string>& name,
                     std::optional<output>& out)
{
    if (streams.table)
        return out.emplace(memory_output{*streams.table});
    if (name && *name != "-")
        return out.emplace(*name);
    return out.emplace();
}

// A command line that asks only for a text.
void answer(std::string_view text, const run_streams& streams)
{
    std::optional<output> out;
    place_output(streams, std::nullopt, out).write(text);
    out->commit();
}

// The input sets of a CSV file, read whole before anything is written.
csv_sets read_input(const std::string& path, bool chart, const run_streams& streams)
{
    bool standard = path == "-";
    csv_options options{standard ? "standard input" : path, chart};
    // A run in memory reads its own descriptor, whatever the name.
    bool opened = !standard && streams.input_sets < 0;
    int fd = streams.input_sets >= 0 ? streams.input_sets
             : standard              ? platform::stdin_fd
                                     : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw file_failure{path, errno};
    try {
        csv_sets sets = read_csv_sets(fd, options);
        if (opened)
            close(fd);
        return sets;
    } catch (...) {
        if (opened)
            close(fd);
        throw;
    }
}

chart_course course_of(const range_table& ranges)
{
    bool over_time = ranges.times.count > 1;
    const decimal_range& varying = over_time ? ranges.times.range : ranges.days.range;
    return {over_time, range_value(decimal_text(varying.from)),
            range_value(decimal_text(varying.to))};
}

std::unique_ptr<row_writer> make_writer(const request& wanted, output& out,
                                        const chart_course& course)
{
    switch (wanted.format) {
    case output_format::csv:
        return make_csv_writer(out);
    case output_format::svg:
        return make_svg_writer(out, course);
    case output_format::records:
        break;
    }
    return make_records_writer(out);
}

int make_table(const request& wanted, progress::clock::time_point started,
               const run_streams& streams)
{
    bool chart = wanted.format == output_format::svg;
    csv_sets sets;
    if (wanted.input)
        sets = read_input(*wanted.input, chart, streams);
    std::uint64_t total = wanted.input ? sets.rows.size() : row_count(wanted.ranges);
    chart_course course = wanted.input ? sets.course : course_of(wanted.ranges);

    std::optional<output> placed;
    output& out = place_output(streams, wanted.output, placed);
    progress shown(total, progress_wanted(out.descriptor()), started);
    auto writer = make_writer(wanted, out, course);
    if (wanted.input)
        write_rows(sets.rows, *writer, shown);
    else
        write_rows(wanted.ranges, *writer, shown);
    shown.clear();
    out.commit();
    return 0;
}

} // namespace

int run(std::span<const std::string_view> arguments, const run_streams& streams)
{
    auto started = progress::clock::now();
    // A closed pipe is reported by write(2); a file size limit too, not by a signal.
    platform::ignore_broken_pipe();
    std::signal(SIGXFSZ, SIG_IGN);
    runtime::setup_fp_environment();
    try {
        request wanted = read_command_line(arguments);
        switch (wanted.what) {
        case request::action::help:
            answer(usage_text, streams);
            return 0;
        case request::action::version:
            answer("solar-table " SOLAR_TABLE_VERSION "\n", streams);
            return 0;
        case request::action::table:
            break;
        }
        return make_table(wanted, started, streams);
    } catch (const usage_error& error) {
        complain(error.message);
        say(platform::stderr_fd, "Try 'solar-table --help'.\n");
        return 2;
    } catch (const file_failure& failure) {
        complain(failure.name + ": " + (failure.context.empty() ? "" : failure.context + ": ") +
                 std::strerror(failure.error));
    } catch (const reader_gone&) {
        return 0;
    } catch (const runtime::run_time_error& error) {
        complain(error.message);
    } catch (const std::system_error& error) {
        complain(error.what());
    } catch (const std::bad_alloc&) {
        complain("out of memory");
    }
    return 1;
}

} // namespace table
