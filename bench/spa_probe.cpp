// The sun of the Solar Position Algorithm for the scripts beside it: the positions or the
// day's events of instants read from standard input, or a count of rows of one kind
// computed and dropped, for callgrind to count instructions by.
//
//   spa_probe positions   lines "unix_seconds latitude longitude elevation pressure
//                         temperature delta_t" -> "zenith apparent_zenith azimuth
//                         equation_of_time declination"
//   spa_probe events      lines "day_begin day_end latitude longitude delta_t" ->
//                         "sunrise transit sunset" (Unix seconds, "-" for none)
//   spa_probe cost KIND N N rows of KIND: textbook, walker (1-minute rows from 2026),
//                         irregular (pseudo-random instants of 1900-2100, in full), kept
//                         (pseudo-random instants of 2026 through kept knots), site (one
//                         instant, N sites), events (the sunrise, transit and sunset of N
//                         days), kept-events (the same through kept knots)
#include "solar/geometry.hpp"
#include "solar/spa.hpp"
#include "solar/sun.hpp"
#include "solar/sun_events.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

constexpr double year_2026 = 1767225600.0;
const solar::spa_site amsterdam{52.37, 4.9, 0.0, 1013.25, 12.0, true};

int positions()
{
    double t, dt;
    solar::spa_site site;
    while (std::scanf("%lf %lf %lf %lf %lf %lf %lf", &t, &site.latitude, &site.longitude,
                      &site.elevation, &site.pressure, &site.temperature, &dt) == 7) {
        solar::spa_instant instant = solar::spa_instant_at(t, dt);
        solar::spa_sun sun = solar::spa_sun_at(instant, solar::prepare_site(site));
        std::printf("%.9f %.9f %.9f %.9f %.9f\n", sun.true_zenith, sun.zenith, sun.azimuth,
                    sun.equation_of_time, sun.declination);
    }
    return 0;
}

void print_event(bool has, double at, const char* after)
{
    if (has)
        std::printf("%.3f%s", at, after);
    else
        std::printf("-%s", after);
}

int events()
{
    double begin, end, latitude, longitude, dt;
    while (std::scanf("%lf %lf %lf %lf %lf", &begin, &end, &latitude, &longitude, &dt) == 5) {
        solar::sun_events e = solar::sun_events_between(begin, end, latitude, longitude, dt);
        print_event(e.has_sunrise, e.sunrise, " ");
        print_event(e.has_transit, e.transit, " ");
        print_event(e.has_sunset, e.sunset, "\n");
    }
    return 0;
}

double textbook(long n)
{
    solar::input_set input;
    input.code = solar::tracking::fix;
    input.latitude = 52.37f;
    input.declination = solar::declination_method::spencer;
    double sum = 0.0;
    solar::day_geometry geometry;
    for (long i = 0; i < n; ++i) {
        if (i % 1440 == 0) {
            input.day_number = static_cast<float>(1 + i / 1440 % 365);
            geometry = solar::compute_day(input);
        }
        solar::results r = solar::compute(geometry, (i % 1440) / 60.0f);
        sum += solar::find_sun_position(geometry, r).altitude;
    }
    return sum;
}

double cost(const char* kind, long n)
{
    solar::spa_site_terms site = solar::prepare_site(amsterdam);
    double sum = 0.0;
    if (std::strcmp(kind, "textbook") == 0)
        return textbook(n);
    if (std::strcmp(kind, "walker") == 0) {
        solar::spa_instants walk = solar::spa_instants_over(year_2026, 60.0, n, 69.2);
        solar::spa_instant instant;
        while (solar::next_instant(walk, instant))
            sum += solar::spa_sun_at(instant, site).zenith;
    } else if (std::strcmp(kind, "irregular") == 0) {
        std::mt19937_64 random(24);
        std::uniform_real_distribution<double> instants(-2.2e9, 4.1e9);
        for (long i = 0; i < n; ++i)
            sum += solar::spa_sun_at(solar::spa_instant_at(instants(random), 69.2), site).zenith;
    } else if (std::strcmp(kind, "kept") == 0) {
        std::mt19937_64 random(24);
        std::uniform_real_distribution<double> instants(year_2026, year_2026 + 365 * 86400.0);
        solar::spa_knots knots;
        for (long i = 0; i < n; ++i)
            sum += solar::spa_sun_at(solar::spa_instant_at(instants(random), 69.2, &knots), site)
                       .zenith;
    } else if (std::strcmp(kind, "events") == 0 || std::strcmp(kind, "kept-events") == 0) {
        solar::spa_knots knots;
        solar::spa_knots* kept = std::strcmp(kind, "kept-events") == 0 ? &knots : nullptr;
        for (long i = 0; i < n; ++i) {
            double begin = year_2026 + 86400.0 * (i % 365) - 3600.0;
            solar::sun_events e =
                solar::sun_events_between(begin, begin + 86400.0, 52.37, 4.9, 69.2, kept);
            sum += e.sunset - e.sunrise;
        }
    } else if (std::strcmp(kind, "site") == 0) {
        solar::spa_instant instant = solar::spa_instant_at(year_2026 + 45000.0, 69.2);
        for (long i = 0; i < n; ++i) {
            solar::spa_site s = amsterdam;
            s.latitude = -60.0 + 120.0 * (i % 1000) / 1000.0;
            sum += solar::spa_sun_at(instant, solar::prepare_site(s)).zenith;
        }
    }
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "positions") == 0)
        return positions();
    if (argc == 2 && std::strcmp(argv[1], "events") == 0)
        return events();
    if (argc == 4 && std::strcmp(argv[1], "cost") == 0) {
        std::printf("%.6g\n", cost(argv[2], std::atol(argv[3])));
        return 0;
    }
    std::fprintf(stderr, "usage: spa_probe positions | events | cost KIND N\n");
    return 2;
}
