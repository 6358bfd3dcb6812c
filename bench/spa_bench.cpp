// The sun's position by the Solar Position Algorithm: an irregular instant in full and
// through kept knots, a year of 1-minute rows through the grid walker, the site part alone, many
// sites on all cores, and beside them the textbook sun of the dialogue's geometry on the same rows.
#include "solar/geometry.hpp"
#include "solar/spa.hpp"
#include "solar/sun.hpp"
#include "solar/sun_events.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr double year_2026 = 1767225600.0; // 2026-01-01 00:00 UTC
// Passed in seconds to each Solar Position Algorithm call below, the instants spread over two
// centuries included, so the positions of distant years serve timing and not reference.
constexpr double delta_t = 69.2;
const solar::spa_site amsterdam{52.37, 4.9, 0.0, 1013.25, 12.0, true};

// The day's geometry is worked out once per day and reused for its 1440 minutes, so the time per
// item includes 1/1440 of a compute_day call.
void BM_TextbookMinuteYear(benchmark::State& state)
{
    solar::input_set input;
    input.code = solar::tracking::fix;
    input.latitude = 52.37f;
    input.declination = solar::declination_method::spencer;
    for (auto _ : state) {
        double sum = 0.0;
        for (int day = 1; day <= 365; ++day) {
            input.day_number = static_cast<float>(day);
            solar::day_geometry geometry = solar::compute_day(input);
            for (int minute = 0; minute < 1440; ++minute) {
                // Minutes become fractional hours: minute 90 gives 1.5, and the last, 1439, about
                // 23.98.
                solar::results r = solar::compute(geometry, minute / 60.0f);
                sum += solar::find_sun_position(geometry, r).altitude;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // These factors must follow the loop bounds: 365 * 1440 = 525600 rows, the count the walker
    // benchmark reports too, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * 365 * 1440);
}
BENCHMARK(BM_TextbookMinuteYear)->Unit(benchmark::kMillisecond);

void BM_SpaIrregularInstant(benchmark::State& state)
{
    // The fixed seed repeats the same instants on each call, and they are drawn before the timed
    // loop so that their generation is not measured.
    std::mt19937_64 random(24);
    std::uniform_real_distribution<double> instants(-2.2e9, 4.1e9); // 1900 to 2100
    std::vector<double> at(4096);
    for (double& t : at)
        t = instants(random);
    // Prepared once, outside the timing: an iteration pays for the instant's part and the site's
    // part, but not for prepare_site.
    solar::spa_site_terms site = solar::prepare_site(amsterdam);
    std::size_t i = 0;
    for (auto _ : state) {
        solar::spa_sun sun = solar::spa_sun_at(solar::spa_instant_at(at[i], delta_t), site);
        benchmark::DoNotOptimize(sun);
        i = (i + 1) % at.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpaIrregularInstant);

// Random instants of one year through kept knots: after the first pass, each instant
// interpolates between knots worked out before.
void BM_SpaKeptInstant(benchmark::State& state)
{
    std::mt19937_64 random(24);
    std::uniform_real_distribution<double> instants(year_2026, year_2026 + 365 * 86400.0);
    std::vector<double> at(4096);
    for (double& t : at)
        t = instants(random);
    solar::spa_site_terms site = solar::prepare_site(amsterdam);
    // Declared outside the loop so that the knots last from one iteration to the next. A new call
    // of this function starts with fresh ones, so its early iterations also pay for filling them.
    solar::spa_knots knots;
    std::size_t i = 0;
    for (auto _ : state) {
        solar::spa_sun sun = solar::spa_sun_at(solar::spa_instant_at(at[i], delta_t, &knots), site);
        benchmark::DoNotOptimize(sun);
        i = (i + 1) % at.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpaKeptInstant);

void BM_SpaMinuteYearWalker(benchmark::State& state)
{
    solar::spa_site_terms site = solar::prepare_site(amsterdam);
    for (auto _ : state) {
        // Made anew in each iteration, so its setup is timed and every pass covers the full year:
        // 525600 steps of 60 s are 365 days.
        solar::spa_instants walk = solar::spa_instants_over(year_2026, 60.0, 525600, delta_t);
        solar::spa_instant instant;
        double sum = 0.0;
        while (solar::next_instant(walk, instant))
            sum += solar::spa_sun_at(instant, site).zenith;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 525600);
}
BENCHMARK(BM_SpaMinuteYearWalker)->Unit(benchmark::kMillisecond);

// Latitudes rise evenly from -60 to just under 60, while the factor 37 scatters the longitudes.
// For 1000 sites, site 1 gets latitude -59.88, longitude -166.68 and 200.0 as its third value. As
// 37 and 1000 share no factor, each of the 1000 longitude steps is used once.
std::vector<solar::spa_site_terms> many_sites(int count)
{
    std::vector<solar::spa_site_terms> sites;
    for (int i = 0; i < count; ++i)
        sites.push_back(solar::prepare_site({-60.0 + 120.0 * i / count,
                                             -180.0 + 360.0 * ((i * 37) % count) / count,
                                             (i % 10) * 200.0, 1013.25, 12.0, true}));
    return sites;
}

void BM_SpaSitePart(benchmark::State& state)
{
    std::vector<solar::spa_site_terms> sites = many_sites(1000);
    // 12:30 UTC on 1 January, computed before the loop so that only the per-site work is timed.
    solar::spa_instant instant = solar::spa_instant_at(year_2026 + 12.5 * 3600.0, delta_t);
    for (auto _ : state)
        for (const solar::spa_site_terms& site : sites)
            benchmark::DoNotOptimize(solar::spa_sun_at(instant, site));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SpaSitePart);

// 1,000 sites by 8,760 hours: each instant's part once, shared by every site, the hours
// split among the threads.
void BM_SpaSitesHoursAllCores(benchmark::State& state)
{
    std::vector<solar::spa_site_terms> sites = many_sites(1000);
    const int hours = 8760;
    int threads = static_cast<int>(state.range(0));
    std::vector<double> sums(threads);
    for (auto _ : state) {
        std::vector<std::thread> workers;
        // The index is captured by value because the loop changes it while the workers run; the
        // rest is shared by reference and outlives them, since they are joined below.
        for (int w = 0; w < threads; ++w)
            workers.emplace_back([&, w] {
                double sum = 0.0;
                // Hours are dealt out in turn: with 8 threads, worker 3 takes 3, 11, 19 and so on,
                // 1095 in all, and no hour is done twice.
                for (int h = w; h < hours; h += threads) {
                    solar::spa_instant instant =
                        solar::spa_instant_at(year_2026 + 3600.0 * h, delta_t);
                    for (const solar::spa_site_terms& site : sites)
                        sum += solar::spa_sun_at(instant, site).zenith;
                }
                // Each worker writes only its own element, once, so no lock is needed.
                sums[w] = sum;
            });
        for (std::thread& t : workers)
            t.join();
        benchmark::DoNotOptimize(sums.data());
    }
    state.SetItemsProcessed(state.iterations() * hours * 1000LL);
}
// hardware_concurrency may return 0, hence the lower bound of 1. Real time is used because the
// calling thread mostly waits in join, and its own CPU time would leave out the workers'
// computing.
BENCHMARK(BM_SpaSitesHoursAllCores)
    ->Arg(1)
    ->Arg(std::min(8, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SunEventsOfADay(benchmark::State& state)
{
    // 171 days after 1 January is 21 June; two hours less starts the 24-hour window at 22:00 UTC
    // on the 20th, midnight on a clock two hours ahead.
    double begin = year_2026 + 171 * 86400.0 - 2 * 3600.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            solar::sun_events_between(begin, begin + 86400.0, 52.37, 4.9, delta_t));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SunEventsOfADay);

} // namespace

BENCHMARK_MAIN();
