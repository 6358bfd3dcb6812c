// Format editing: the results file's data and header statements, compiled and edited
// through the real statement path, beside snprintf building a record of the same widths.
#include "platform/signals.hpp"
#include "recio/decimal.hpp"
#include "recio/format.hpp"
#include "recio/format_write.hpp"
#include "recio/statement.hpp"
#include "recio/unit.hpp"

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

recio::unit_record& null_unit()
{
    static recio::unit_record* unit = [] {
        auto record =
            recio::make_file_record(bench_unit, ::open("/dev/null", O_WRONLY), "NUL", true);
        record->cut_on_first_write = false;
        recio::unit_record* raw = record.get();
        recio::connect_unit(std::move(record));
        return raw;
    }();
    return *unit;
}

// Keeps the buffer from filling, so that the figures are editing alone, not write(2).
void rewind(recio::unit_record& unit)
{
    unit.position = 0;
    unit.complete_end = 0;
}

// The ten items of one results-file record.
void add_data_items(float latitude)
{
    recio::write_text_item(tracking_code, 15);
    recio::write_real4_item(latitude);
    recio::write_real4_item(44.0f);
    recio::write_real4_item(10.5f);
    recio::write_real4_item(45.0f);
    recio::write_real4_item(15.0f);
    recio::write_real4_item(35.2345f);
    recio::write_int4_item(10);
    recio::write_real4_item(60.6123f);
    recio::write_real4_item(1.6612f);
}

void data_statement(float latitude)
{
    recio::begin_write(bench_unit, data_format);
    add_data_items(latitude);
    recio::end_write();
}

void BM_DataRecord(benchmark::State& state)
{
    recio::unit_record& unit = null_unit();
    data_statement(43.0f); // the statement's vectors get their capacity
    long before = allocations;
    float latitude = 43.0f;
    for (auto _ : state) {
        data_statement(latitude);
        rewind(unit);
        benchmark::DoNotOptimize(unit.buffer[50]);
    }
    state.counters["allocations/statement"] =
        static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DataRecord);

// The format editing of the data statement alone: the same statement without the
// interrupt block that end_write puts around every file write.
void BM_DataRecordEditing(benchmark::State& state)
{
    recio::unit_record& unit = null_unit();
    long before = allocations;
    for (auto _ : state) {
        recio::statement_record& statement =
            recio::open_statement(runtime::statement_kind::write, bench_unit, &unit);
        statement.formatted = true;
        recio::compile_format(data_format, statement.format);
        recio::reset_cursor(statement.cursor);
        add_data_items(43.0f);
        recio::format_write(statement);
        recio::close_statement();
        rewind(unit);
        benchmark::DoNotOptimize(unit.buffer[50]);
    }
    state.counters["allocations/statement"] =
        static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DataRecordEditing);

void BM_HeaderRecord(benchmark::State& state)
{
    recio::unit_record& unit = null_unit();
    long before = allocations;
    for (auto _ : state) {
        recio::begin_write(bench_unit, header_format);
        recio::end_write();
        rewind(unit);
        benchmark::DoNotOptimize(unit.buffer[50]);
    }
    state.counters["allocations/statement"] =
        static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeaderRecord);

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
