#include "table/run.hpp"

#include "platform/fd.hpp"
#include "platform/signals.hpp"
#include "runtime/errors.hpp"
#include "runtime/fp.hpp"
#include "table/at_input.hpp"
#include "table/csv_input.hpp"
#include "table/errors.hpp"
#include "table/options.hpp"
#include "table/output.hpp"
#include "table/progress.hpp"
#include "table/svg.hpp"
#include "table/writers.hpp"

#include <algorithm>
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

// A command line that asks only for a text.
void answer(std::string_view text)
{
    output out;
    out.write(text);
    out.commit();
}

// Opens `path` ("-" is standard input) and hands its descriptor and report name to
// `read`, closing the file after it, also when `read` throws.
template <typename Read> auto read_file(const std::string& path, Read&& read)
{
    bool standard = path == "-";
    int fd = standard ? platform::stdin_fd : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw file_failure{path, errno};
    try {
        auto got = read(fd, standard ? std::string("standard input") : path);
        if (!standard)
            close(fd);
        return got;
    } catch (...) {
        if (!standard)
            close(fd);
        throw;
    }
}

// The input sets of a CSV file, read whole before anything is written.
csv_sets read_input(const request& wanted)
{
    return read_file(*wanted.input, [&](int fd, const std::string& name) {
        csv_options options{name,
                            wanted.format == output_format::svg,
                            wanted.ranges.frame.clock,
                            wanted.azimuth_north,
                            wanted.longitude,
                            wanted.utc_offset};
        return read_csv_sets(fd, options);
    });
}

// The timestamps of --at, read whole before anything is written.
std::vector<row_source> read_at(const request& wanted)
{
    return read_file(*wanted.at, [&](int fd, const std::string& name) {
        const range_table& site = wanted.ranges;
        at_options options{name,      wanted.utc_offset, site.latitude,
                           site.tilt, site.azimuth,      *wanted.longitude};
        return read_timestamps(fd, options);
    });
}

float day_at(const day_axis& days, std::uint64_t i)
{
    std::int64_t value = days.first + days.step * static_cast<std::int64_t>(i);
    return static_cast<float>(days.dated ? day_of_year(date_of(value)) : value);
}

chart_course course_of(const range_table& ranges)
{
    if (ranges.times.count > 1)
        return {true, range_value(decimal_text(ranges.times.range.from)),
                range_value(decimal_text(ranges.times.range.to))};
    return {false, day_at(ranges.days, 0), day_at(ranges.days, ranges.days.count - 1)};
}

std::unique_ptr<row_writer> make_writer(const request& wanted, output& out,
                                        const chart_course& course, const source_table& sources)
{
    column_options columns{wanted.columns, wanted.azimuth_north};
    switch (wanted.format) {
    case output_format::csv:
        return make_csv_writer(out, columns);
    case output_format::json:
        return make_json_writer(out, columns);
    case output_format::svg:
        return make_svg_writer(out, wanted, course, sources);
    case output_format::records:
        break;
    }
    return make_records_writer(out);
}

int make_table(const request& wanted, progress::clock::time_point started)
{
    source_table sources;
    sources.declination = wanted.ranges.frame.declination;
    chart_course course;
    if (wanted.input) {
        csv_sets sets = read_input(wanted);
        sources.rows = std::move(sets.rows);
        course = sets.course;
    } else if (wanted.at) {
        sources.rows = read_at(wanted);
        sources.codes = wanted.ranges.codes;
    } else if (wanted.chart.kind == chart_kind::sun_path) {
        sources = sun_path_sources(wanted);
    } else {
        course = course_of(wanted.ranges);
    }
    bool from_sources = wanted.input || wanted.at || wanted.chart.kind == chart_kind::sun_path;
    std::uint64_t total = from_sources
                              ? sources.rows.size() * std::max<std::size_t>(sources.codes.size(), 1)
                              : row_count(wanted.ranges);

    std::optional<output> file;
    std::optional<output> standard;
    // "-o -" is standard output, as "-i -" is standard input.
    bool to_file = wanted.output && *wanted.output != "-";
    output& out = to_file ? file.emplace(*wanted.output) : standard.emplace();
    progress shown(total, progress_wanted(out.descriptor()), started);
    auto writer = make_writer(wanted, out, course, sources);
    if (from_sources)
        write_rows(sources, *writer, shown);
    else
        write_rows(wanted.ranges, *writer, shown);
    shown.clear();
    out.commit();
    return 0;
}

} // namespace

int run(std::span<const std::string_view> arguments)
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
            answer(usage_text);
            return 0;
        case request::action::version:
            answer("solar-table " SOLAR_TABLE_VERSION "\n");
            return 0;
        case request::action::table:
            break;
        }
        return make_table(wanted, started);
    } catch (const usage_error& error) {
        complain(error.message);
        say(platform::stderr_fd, "Try 'solar-table --help'.\n");
        return 2;
    } catch (const file_failure& failure) {
        complain(failure.name + ": " + std::strerror(failure.error));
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
