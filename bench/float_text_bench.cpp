// The numbers of CSV and JSON tables: table::float_text beside the std::to_chars call it
// replaces, over values such as tables hold and over random bit patterns.
#include "table/values/float_text.hpp"

#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A quarter each: whole numbers (days, degrees), short decimals (hours, latitudes),
// angles in degrees and cosines to full precision; then the solar constant and a small
// value.
std::vector<float> table_values()
{
    std::vector<float> values;
    for (int i = 0; i < 62; ++i) {
        switch (i % 4) {
        case 0:
            values.push_back(static_cast<float>(i * 7 % 361));
            break;
        case 1:
            values.push_back(static_cast<float>(i) * 0.25f + 0.5f);
            break;
        case 2:
            values.push_back(static_cast<float>(std::atan2(std::sin(i * 0.37), -0.2) * 57.29578));
            break;
        default:
            values.push_back(static_cast<float>(std::cos(i * 0.11)));
        }
    }
    values.push_back(1366.1f);
    values.push_back(1e-5f);
    return values;
}

// Finite floats of uniformly random bits.
std::vector<float> random_values()
{
    std::mt19937 bits(20270104);
    std::vector<float> values;
    while (values.size() < 1024) {
        auto value = std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
        if (std::isfinite(value))
            values.push_back(value);
    }
    return values;
}

const std::vector<float>& values_of(int set)
{
    static const std::vector<float> table = table_values();
    static const std::vector<float> random = random_values();
    return set == 0 ? table : random;
}

void BM_FloatText(benchmark::State& state)
{
    const std::vector<float>& values = values_of(static_cast<int>(state.range(0)));
    char text[table::float_text_max];
    for (auto _ : state) {
        for (float value : values) {
            char* end = table::float_text(value, text);
            benchmark::DoNotOptimize(end);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void BM_ToChars(benchmark::State& state)
{
    const std::vector<float>& values = values_of(static_cast<int>(state.range(0)));
    char text[table::float_text_max];
    for (auto _ : state) {
        for (float value : values) {
            char* end = std::to_chars(text, text + sizeof text, value).ptr;
            benchmark::DoNotOptimize(end);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

// The loop alone, to subtract from the others' instruction counts.
void BM_Loop(benchmark::State& state)
{
    const std::vector<float>& values = values_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (float value : values) {
            benchmark::DoNotOptimize(value);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

} // namespace

// Argument 0: the table values; 1: random bits. The runs of a fixed number of iterations
// are for bench/run-float-text-bench, which counts their instructions under callgrind.
BENCHMARK(BM_FloatText)->Arg(0)->Arg(1);
BENCHMARK(BM_ToChars)->Arg(0)->Arg(1);
BENCHMARK(BM_FloatText)->Arg(0)->Arg(1)->Iterations(200);
BENCHMARK(BM_ToChars)->Arg(0)->Arg(1)->Iterations(200);
BENCHMARK(BM_Loop)->Arg(0)->Arg(1)->Iterations(200);

BENCHMARK_MAIN();
