// Format editing: the results file's data and header statements, compiled and edited
// through the real statement path, beside snprintf building a record of the same widths.
#include "platform/signals.hpp"
#include "recio/items/editors.hpp"
#include "recio/statement.hpp"
#include "recio/text/decimal.hpp"
#include "recio/text/format.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>

namespace {

// Counts heap allocations, to show that a statement makes none once its vectors exist.
long allocations = 0;

} // namespace

// The replacements below pair malloc with free; GCC cannot see that across them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int bench_unit = 4;

constexpr const char* header_format =
    "(1X,'Tracking',1X,'latitude',1X,'day no.',2X,'hour',2X,'slope',2X,'Azimuth',2X,'Theta',"
    "1X,' day length(hours)',1X,'Zenith angle',2X,' Rb ')";
constexpr const char* data_format =
    "(2X,A5,4X,F5.2,4X,F4.0,4X,F4.1,2X,F5.1,3X,F5.1,3X,F5.1,5X,I3,14X,F5.1,6X,F5.2)";

const char tracking_code[15] = {'f', 'i', 'x', ' ', ' ', ' ', ' ', ' ',
                                ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Takes every byte and keeps none, as the null device does.
class discarding_sink final : public recio::sink {
public:
    int write(const char*, std::size_t) override { return 0; }
    int cut(long long) override { return 0; }
    int close() override { return 0; }
};

// The benchmark's own I/O: a console that is never used and unit 4 on the sink above,
// which each record reaches when it ends, so that the figures are editing alone.
struct bench_io {
    recio::memory_source input{std::string()};
    recio::memory_sink console;
    discarding_sink nowhere;
    recio::io_state io{{&input, &console, &console, false, false}};
    recio::unit_record* unit = nullptr;

    bench_io()
    {
        auto record = recio::make_file_record(bench_unit, &nowhere, "NUL", true);
        record->cut_on_first_write = false;
        unit = record.get();
        recio::connect_unit(io.units, std::move(record));
    }
};

// The ten items of one results-file record.
void add_data_items(recio::io_state& io, float latitude)
{
    recio::write_text_item(io, tracking_code, 15);
    recio::write_real4_item(io, latitude);
    recio::write_real4_item(io, 44.0f);
    recio::write_real4_item(io, 10.5f);
    recio::write_real4_item(io, 45.0f);
    recio::write_real4_item(io, 15.0f);
    recio::write_real4_item(io, 35.2345f);
    recio::write_int4_item(io, 10);
    recio::write_real4_item(io, 60.6123f);
    recio::write_real4_item(io, 1.6612f);
}

void data_statement(recio::io_state& io, float latitude)
{
    recio::begin_write(io, bench_unit, data_format);
    add_data_items(io, latitude);
    recio::end_write(io);
}

void BM_DataRecord(benchmark::State& state)
{
    bench_io bench;
    data_statement(bench.io, 43.0f); // the statement's vectors get their capacity
    long before = allocations;
    float latitude = 43.0f;
    for (auto _ : state) {
        data_statement(bench.io, latitude);
        benchmark::DoNotOptimize(bench.unit->buffer[50]);
    }
    state.counters["allocations/statement"] =
        static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DataRecord);

// The format editing of the data statement alone: the same statement without the
// interrupt block that end_write puts around every file write, its format kept.
void BM_DataRecordEditing(benchmark::State& state)
{
    bench_io bench;
    recio::io_state& io = bench.io;
    long before = allocations;
    for (auto _ : state) {
        recio::statement_record& statement =
            recio::open_statement(io, runtime::statement_kind::write, bench_unit);
        auto& formatted = statement.state.emplace<recio::formatted_output>();
        formatted.format = &recio::compiled_for(statement.formats, data_format);
        recio::reset_cursor(formatted.cursor);
        add_data_items(io, 43.0f);
        recio::format_write(statement.record, *formatted.format, formatted.cursor, statement.items);
        statement.items.clear(); // as end_write leaves them
        statement.text_copies.size = 0;
        recio::close_statement(io);
        benchmark::DoNotOptimize(bench.unit->buffer[50]);
    }
    state.counters["allocations/statement"] =
        static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DataRecordEditing);

void BM_HeaderRecord(benchmark::State& state)
{
    bench_io bench;
    long before = allocations;
    for (auto _ : state) {
        recio::begin_write(bench.io, bench_unit, header_format);
        recio::end_write(bench.io);
        benchmark::DoNotOptimize(bench.unit->buffer[50]);
    }
    state.counters["allocations/statement"] =
        static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeaderRecord);

// record_format: the data statement into memory by a format compiled once, as
// solar-table edits its rows.
void BM_RecordFormatData(benchmark::State& state)
{
    const std::string_view code(tracking_code, 15);
    recio::record_format format(data_format);
    char block[128];
    long before = allocations;
    for (auto _ : state) {
        std::size_t size = format.edit_into({code, 43.0f, 44.0f, 10.5f, 45.0f, 15.0f, 35.2345f,
                                             std::int32_t{10}, 60.6123f, 1.6612f},
                                            block);
        benchmark::DoNotOptimize(size);
        benchmark::DoNotOptimize(block[50]);
    }
    state.counters["allocations/statement"] =
        static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RecordFormatData);

// format_record: the data statement into memory, without units or statements.
void BM_FormatRecordData(benchmark::State& state)
{
    const std::string_view code(tracking_code, 15);
    for (auto _ : state) {
        std::string record =
            recio::format_record(data_format, {code, 43.0f, 44.0f, 10.5f, 45.0f, 15.0f, 35.2345f,
                                               std::int32_t{10}, 60.6123f, 1.6612f});
        benchmark::DoNotOptimize(record.data());
    }
}
BENCHMARK(BM_FormatRecordData);

void BM_CompileDataFormat(benchmark::State& state)
{
    recio::compiled_format format;
    for (auto _ : state) {
        recio::compile_format(data_format, format);
        benchmark::DoNotOptimize(format.entries.data());
    }
}
BENCHMARK(BM_CompileDataFormat);

void BM_CompileHeaderFormat(benchmark::State& state)
{
    recio::compiled_format format;
    for (auto _ : state) {
        recio::compile_format(header_format, format);
        benchmark::DoNotOptimize(format.entries.data());
    }
}
BENCHMARK(BM_CompileHeaderFormat);

// Parts of a data statement that are not format editing, for the breakdown.
void BM_ExpandEightReals(benchmark::State& state)
{
    float values[8] = {43.0f, 44.0f, 10.5f, 45.0f, 15.0f, 35.2345f, 60.6123f, 1.6612f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(values);
        for (float value : values) {
            recio::decimal_expansion expansion = recio::expand_real4(value);
            benchmark::DoNotOptimize(expansion);
        }
    }
}
BENCHMARK(BM_ExpandEightReals);

void BM_InterruptBlock(benchmark::State& state)
{
    for (auto _ : state) {
        platform::interrupt_block hold;
        benchmark::DoNotOptimize(&hold);
    }
}
BENCHMARK(BM_InterruptBlock);

// The yardstick: the same fields and blanks by snprintf into a 1024-byte buffer.
void BM_SnprintfDataRecord(benchmark::State& state)
{
    char buffer[1024];
    float values[9] = {43.0f, 44.0f, 10.5f, 45.0f, 15.0f, 35.2345f, 60.6123f, 1.6612f};
    int day_length = 10;
    for (auto _ : state) {
        benchmark::DoNotOptimize(values);
        benchmark::DoNotOptimize(day_length);
        int n = std::snprintf(buffer, sizeof buffer,
                              "  %-5.5s    %5.2f    %4.0f    %4.1f  %5.1f   %5.1f   %5.1f     %3d  "
                              "            %5.1f      %5.2f\r\n",
                              tracking_code, double{values[0]}, double{values[1]},
                              double{values[2]}, double{values[3]}, double{values[4]},
                              double{values[5]}, day_length, double{values[6]}, double{values[7]});
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_SnprintfDataRecord);

void BM_SnprintfHeaderRecord(benchmark::State& state)
{
    char buffer[1024];
    for (auto _ : state) {
        int n = std::snprintf(buffer, sizeof buffer, " %s %s %s  %s  %s  %s  %s %s %s  %s\r\n",
                              "Tracking", "latitude", "day no.", "hour", "slope", "Azimuth",
                              "Theta", " day length(hours)", "Zenith angle", " Rb ");
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_SnprintfHeaderRecord);

} // namespace

BENCHMARK_MAIN();
