#include "table/run.hpp"

#include "platform/fd.hpp"
#include "runtime/errors.hpp"
#include "runtime/program.hpp"
#include "table/chart/chart.hpp"
#include "table/chart/sun_path_rows.hpp"
#include "table/chart/weather_sunshine.hpp"
#include "table/cli/options.hpp"
#include "table/inputs/at_input.hpp"
#include "table/inputs/csv_input.hpp"
#include "table/inputs/horizon_input.hpp"
#include "table/inputs/sites_input.hpp"
#include "table/inputs/weather_input.hpp"
#include "table/output/output.hpp"
#include "table/output/progress.hpp"
#include "table/values/errors.hpp"
#include "table/values/number.hpp"
#include "table/writers/summaries.hpp"
#include "table/writers/writers.hpp"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

#ifndef SOLAR_TABLE_VERSION
#error "SOLAR_TABLE_VERSION is set by the build"
#endif

namespace table {

namespace {

// A message that cannot be written is dropped and leaves the exit status as it is.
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
    // The output is built inside the caller's `out`, so the returned reference is good only while
    // that optional lives and is not filled again.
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
    // Passing no name means that -o has no effect on the text: it goes to standard output, or to
    // the string of a run in memory.
    place_output(streams, std::nullopt, out).write(text);
    out->commit();
}

// Opens `path` ("-" is standard input) and hands its descriptor and report name to
// `read`, closing the file after it, also when `read` throws. A run in memory reads
// its own descriptor, whatever the name.
template <typename Read>
auto read_file(const std::string& path, const run_streams& streams, Read&& read)
{
    bool standard = path == "-";
    // True only for a descriptor that this call opens itself. Standard input and the caller's
    // `input_sets` belong to others and stay open.
    bool opened = !standard && streams.input_sets < 0;
    int fd = streams.input_sets >= 0 ? streams.input_sets
             : standard              ? platform::stdin_fd
                                     : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw file_failure{path, errno};
    try {
        auto got = read(fd, standard ? std::string("standard input") : path);
        if (opened)
            close(fd);
        return got;
    } catch (...) {
        if (opened)
            close(fd);
        throw;
    }
}

// The input sets of a CSV file, read whole before anything is written.
csv_sets read_input(const request& wanted, const run_streams& streams)
{
    return read_file(*wanted.input, streams, [&](int fd, const std::string& name) {
        csv_options options{name,
                            wanted.format == output_format::svg,
                            wanted.ranges.frame.clock,
                            wanted.azimuth_north,
                            wanted.longitude,
                            wanted.utc_offset,
                            wanted.ranges.frame.spa};
        return read_csv_sets(fd, options);
    });
}

// The timestamps of --at, all checked before anything is written.
at_rows read_at(const request& wanted, const run_streams& streams)
{
    return read_file(*wanted.at, streams, [&](int fd, const std::string& name) {
        at_options options{name,
                           wanted.utc_offset,
                           site_row(wanted.ranges),
                           *wanted.longitude,
                           wanted.ranges.codes.size(),
                           wanted.ranges.frame.spa};
        at_rows rows = read_timestamps(fd, options);
        if (rows.header)
            rows.header = name + ":1: " + quoted(*rows.header) +
                          " is no timestamp: the line is taken for a header and skipped";
        return rows;
    });
}

// What the rows take beside their inputs: the tracker's axis, and the horizon's file
// read whole before anything is written.
surface_setup surfaces_of(const request& wanted, const run_streams& streams)
{
    surface_setup surfaces = wanted.ranges.surfaces;
    if (wanted.horizon)
        surfaces.horizon = read_file(*wanted.horizon, streams, read_horizon);
    return surfaces;
}

std::unique_ptr<row_writer> make_writer(const request& wanted, output& out,
                                        const chart_course& course, const source_table& sources,
                                        const column_options& columns,
                                        const surface_setup& surfaces)
{
    switch (wanted.format) {
    case output_format::csv:
        return make_csv_writer(out, columns);
    case output_format::json:
        return make_json_writer(out, columns);
    case output_format::svg: {
        // The sun path draws the site's horizon under the paths.
        chart::chart_extras extras;
        if (surfaces.horizon)
            extras.horizon = *surfaces.horizon;
        return chart::make_writer(out, wanted, course, sources, std::move(extras));
    }
    case output_format::records:
        break;
    }
    return make_records_writer(out);
}

// The writer of a weather file's rows: its sums, its sunshine chart, or its rows.
std::unique_ptr<row_writer> weather_writer(const request& wanted, output& out,
                                           const weather_table& table, weather::file_format format)
{
    const std::optional<summary_period>& summary = wanted.weather_options.summary;
    if (summary)
        return make_summary_writer(out, *summary, wanted.format == output_format::json,
                                   wanted.azimuth_north);
    if (!wanted.sunshine)
        return make_writer(wanted, out, {}, {}, {wanted.columns, wanted.azimuth_north, {}, true},
                           {});
    chart::chart_extras extras;
    // EPW, TMY2 and TMY3 files are typical years; an NSRDB file's records are its year's.
    bool typical = format != weather::file_format::nsrdb;
    extras.sunshine_chart = {
        *wanted.sunshine,
        chart::sunshine_input_of(table, wanted.columns.front(), typical, wanted.azimuth_north)};
    return chart::make_writer(out, wanted, {}, {}, std::move(extras));
}

// The rows of a weather file, streamed from it to the output as they are read.
weather_counts write_weather_rows(int fd, const std::string& name, const request& wanted,
                                  progress::clock::time_point started, const run_streams& streams)
{
    weather::descriptor_source bytes(fd);
    // The reader's messages start with the file's name, which is put in front of them
    // here: a name may hold any byte, and a message's what() ends at the first NUL.
    weather::reader records = weather::open(bytes, "");
    weather_table table = weather_table_of(records.site(), wanted, name);
    table.ghi_only = records.ghi_only();
    table.position = wanted.ranges.frame.spa.method;
    table.horizon = surfaces_of(wanted, streams).horizon;
    if (table.ghi_only || wanted.decompose.forced) {
        bool disc = wanted.decompose.forced == decompose_model::disc;
        say(platform::stderr_fd,
            "solar-table: note: " + *wanted.weather + ": " +
                (table.ghi_only ? std::string("the file has GHI only; ") : std::string()) +
                "DNI and DHI are worked out from GHI by " + (disc ? "DISC" : "Erbs") +
                " (the decomposed column says which rows)\n");
    }
    std::optional<output> placed;
    output& out = place_output(streams, wanted.output, placed);
    // A weather file is read as it goes, so the total is not known: no progress line.
    progress shown(0, false, started);
    auto writer = weather_writer(wanted, out, table, records.format());
    weather_counts got = write_rows(records, table, *writer, shown);
    shown.clear();
    out.commit();
    return got;
}

int make_weather_table(const request& wanted, progress::clock::time_point started,
                       const run_streams& streams)
{
    weather_counts counts =
        read_file(*wanted.weather, streams, [&](int fd, const std::string& name) {
            try {
                return write_weather_rows(fd, name, wanted, started, streams);
            } catch (const weather::read_error& error) {
                // A fault in the file is told as one in a CSV input is, the output left
                // as it was.
                refuse(name + error.what());
            }
        });
    if (counts.missing > 0)
        say(platform::stderr_fd, "solar-table: note: " + *wanted.weather + ": " +
                                     std::to_string(counts.missing) + " of " +
                                     std::to_string(counts.records) +
                                     " records lack GHI, DNI or DHI; their irradiance "
                                     "columns are empty\n");
    return 0;
}

// The rows of a request, read and checked before anything is written.
struct table_rows {
    file_rows read;
    range_table ranges;
    std::uint64_t total = 0;
};

table_rows rows_of(const request& wanted, const run_streams& streams)
{
    table_rows rows{read_file_rows(wanted, streams), wanted.ranges, 0};
    source_table& sources = rows.read.sources;
    if (rows.read.from_file && sources.spa.method_given &&
        sources.spa.method == position_method::spa)
        for (const row_source& row : sources.rows)
            if (!row.dated || !row.clock)
                refuse("--position=spa needs calendar instants: a row of --input without a date "
                       "or a clock time (--clock)");
    rows.ranges.surfaces = surfaces_of(wanted, streams);
    sources.surfaces = rows.ranges.surfaces;
    rows.total = rows.read.from_file
                     ? source_count(sources) * std::max<std::size_t>(sources.codes.size(), 1)
                     : row_count(rows.ranges);
    return rows;
}

void write_table(const request& wanted, const table_rows& rows, output& out, progress& shown,
                 const column_options& columns)
{
    auto writer = make_writer(wanted, out, rows.read.course, rows.read.sources, columns,
                              rows.ranges.surfaces);
    if (rows.read.from_file)
        write_rows(rows.read.sources, *writer, shown);
    else
        write_rows(rows.ranges, *writer, shown);
}

int make_table(const request& wanted, progress::clock::time_point started,
               const run_streams& streams)
{
    if (wanted.weather)
        return make_weather_table(wanted, started, streams);
    table_rows rows = rows_of(wanted, streams);
    if (rows.read.note)
        say(platform::stderr_fd, "solar-table: note: " + *rows.read.note + "\n");

    std::optional<output> placed;
    output& out = place_output(streams, wanted.output, placed);
    progress shown(rows.total, progress_wanted(out.descriptor()), started);
    write_table(wanted, rows, out, shown, {wanted.columns, wanted.azimuth_north, {}, true});
    shown.clear();
    out.commit();
    return 0;
}

// A site of --sites: its request, its rows, and its id.
struct site_table {
    request wanted;
    std::string id;
};

// Every site's request, each read and checked before anything is written; a fault names
// the site's line.
std::vector<site_table> read_site_tables(std::span<const std::string_view> arguments,
                                         const std::string& path, const run_streams& streams)
{
    std::vector<site_fields> fields = read_file(
        path, streams, [](int fd, const std::string& name) { return read_sites(fd, name); });
    std::string name = path == "-" ? std::string("standard input") : path;
    std::vector<site_table> sites;
    auto instants = std::make_shared<instant_memo>(); // walked once for every site
    for (const site_fields& site : fields) {
        try {
            sites.push_back({read_site_command_line(arguments, site), site.id});
            sites.back().wanted.ranges.instants = instants;
            if (sites.back().wanted.at && *sites.back().wanted.at == "-")
                refuse("--sites: --at is read once per site, from a file, not standard input");
            table_rows checked = rows_of(sites.back().wanted, streams); // its files' faults, now
            // The zone read for the years of the site's rows: the threads read none.
            sites.back().wanted.ranges.frame.spa.zone = checked.read.sources.spa.zone;
        } catch (const usage_error& error) {
            refuse(name + ":" + std::to_string(site.line) + ": " + error.message);
        }
    }
    return sites;
}

// One site's rows, whole, in memory, as a run for that site alone writes them (the CSV
// header only for the first), into `bytes` (emptied first; its memory kept).
void site_rows(const site_table& site, bool first, const run_streams& streams, std::string& bytes)
{
    bytes.clear();
    table_rows rows = rows_of(site.wanted, streams);
    output out(memory_output{bytes});
    progress none(rows.total, false, progress::clock::now());
    write_table(site.wanted, rows, out, none,
                {site.wanted.columns, site.wanted.azimuth_north, site.id, first});
    out.commit();
}

// The sites computed on `threads` threads, each into its own buffer, and written in the
// order of the file as each is done, while the workers go on with the sites after it: the
// same bytes for any number of threads. A worker takes a site at most `window` sites
// ahead of the one being written, which bounds the memory held.
int make_site_tables(std::span<const std::string_view> arguments, const request& top,
                     const run_streams& streams)
{
    std::vector<site_table> sites = read_site_tables(arguments, *top.sites, streams);
    const request& first = sites.front().wanted;
    unsigned threads =
        first.threads != 0 ? first.threads : std::max(1u, std::thread::hardware_concurrency());
    std::optional<output> placed;
    output& out = place_output(streams, first.output, placed);
    struct site_slot {
        std::string bytes;
        std::exception_ptr failed;
        bool done = false;
    };
    std::size_t window = 2 * static_cast<std::size_t>(threads);
    std::vector<site_slot> slots(window);
    std::mutex held;
    std::condition_variable_any changed;
    std::size_t next = 0;    // the next site a worker takes
    std::size_t written = 0; // the next site to write
    // Buffers written out, for the next sites: their pages are not faulted in again.
    std::vector<std::string> spare;
    auto work = [&](std::stop_token stop) {
        std::unique_lock<std::mutex> lock(held);
        while (changed.wait(lock, stop, [&] { return next < written + window; }) &&
               !stop.stop_requested() && next < sites.size()) {
            std::size_t i = next++;
            site_slot got;
            if (!spare.empty()) {
                got.bytes = std::move(spare.back());
                spare.pop_back();
            }
            lock.unlock();
            try {
                site_rows(sites[i], i == 0, streams, got.bytes);
            } catch (...) {
                got.failed = std::current_exception();
            }
            got.done = true;
            lock.lock();
            slots[i % window] = std::move(got);
            changed.notify_all();
        }
    };
    // The workers stop (after the site in hand) and are joined before the slots go, also
    // when writing fails.
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < std::min<std::size_t>(threads, sites.size()); ++t)
        workers.emplace_back(work);
    for (; written < sites.size();) {
        site_slot slot;
        {
            std::unique_lock<std::mutex> lock(held);
            changed.wait(lock, [&] { return slots[written % window].done; });
            slot = std::move(slots[written % window]);
            slots[written % window] = site_slot{};
            ++written;
        }
        changed.notify_all();
        if (slot.failed)
            std::rethrow_exception(slot.failed);
        out.write(slot.bytes);
        std::lock_guard<std::mutex> hold(held);
        spare.push_back(std::move(slot.bytes));
    }
    workers.clear();
    out.commit();
    return 0;
}

} // namespace

file_rows read_file_rows(const request& wanted, const run_streams& streams)
{
    file_rows read;
    read.sources.declination = wanted.ranges.frame.declination;
    read.sources.spa = wanted.ranges.frame.spa;
    read.from_file = wanted.input || wanted.at;
    if (wanted.input) {
        csv_sets sets = read_input(wanted, streams);
        read.sources.rows = std::move(sets.rows);
        read.course = sets.course;
        read.sources.spa.zone = sets.zone;
    } else if (wanted.at) {
        at_rows rows = read_at(wanted, streams);
        read.sources.feed = std::move(rows.feed);
        read.sources.fed = rows.count;
        read.sources.codes = wanted.ranges.codes;
        read.note = std::move(rows.header);
        read.sources.spa.zone = rows.zone;
    } else if (wanted.chart.kind == chart_kind::sun_path) {
        read.sources = chart::sun_path_sources(wanted);
        read.from_file = true;
    }
    return read;
}

int run(std::span<const std::string_view> arguments, const run_streams& streams)
{
    auto started = progress::clock::now();
    // A closed pipe is reported by write(2); a file size limit too, not by a signal.
    runtime::set_up_process();
    try {
        request wanted = read_command_line(arguments);
        switch (wanted.what) {
        case request::action::help:
            answer(usage_text(), streams);
            return 0;
        case request::action::version:
            answer("solar-table " SOLAR_TABLE_VERSION "\n", streams);
            return 0;
        case request::action::table:
            break;
        }
        if (wanted.sites)
            return make_site_tables(arguments, wanted, streams);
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
