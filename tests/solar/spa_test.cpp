// The Solar Position Algorithm: the paper's worked example at every step, the reference
// rows of an independent implementation, the calendar before 1582, and the grid walker
// held to the full algorithm at every instant.
#include "solar/spa.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

using solar::spa_instant;
using solar::spa_site;

// Unix seconds of a civil time at a UTC offset (hours).
double unix_seconds(int year, int month, int day, int hour, int minute, double second,
                    double utc_offset)
{
    double fraction = (hour - utc_offset + minute / 60.0 + second / 3600.0) / 24.0;
    return solar::unix_seconds_of_julian_day(solar::julian_day(year, month, day + fraction));
}

// The paper's example: 2003-10-17 12:30:30 at UTC-7, Golden, Colorado.
const spa_site golden{39.742476, -105.1786, 1830.14, 820.0, 11.0, true};

TEST(Spa, ThePapersExampleAtEveryStep)
{
    double t = unix_seconds(2003, 10, 17, 12, 30, 30, -7);
    spa_instant s = solar::spa_instant_at(t, 67.0);
    solar::spa_sun sun = solar::spa_sun_at(s, solar::prepare_site(golden));
    struct step {
        const char* name;
        double value;
        double reference;
        double tolerance; // half a unit of the last digit printed
    };
    const step steps[] = {
        {"JD", s.jd, 2452930.312847, 5e-7},
        {"L", s.l, 24.0182616917, 5e-11},
        {"B", s.b, -0.0001011219, 5e-11},
        {"R", s.r, 0.9965422974, 5e-11},
        {"delta psi", s.delta_psi, -0.00399840, 5e-9},
        {"delta epsilon", s.delta_epsilon, 0.00166657, 5e-9},
        {"epsilon", s.epsilon, 23.440465, 5e-7},
        {"lambda", s.lambda, 204.0085519281, 5e-11},
        {"nu", s.nu, 318.511910, 5e-7},
        {"alpha", s.alpha, 202.22741, 5e-6},
        {"delta", s.delta, -9.31434, 5e-6},
        {"delta prime", sun.delta_prime, -9.316179, 5e-7},
        // The paper prints H' = 11.10629 and E = 14.641503, two and one units of the last
        // digit from what its own formulas give (11.106271, 14.641511, which the
        // independent reference rows confirm for E).
        {"H prime", sun.h_prime, 11.10629, 3e-5},
        {"e0", sun.e0, 39.872046, 5e-7},
        {"e", sun.e, 39.888378, 5e-7},
        {"zenith", sun.zenith, 50.11162, 5e-6},
        {"azimuth", sun.azimuth, 194.34024, 5e-6},
        {"incidence", solar::spa_incidence(sun, 30.0, -10.0), 25.18700, 5e-6},
        {"E", sun.equation_of_time, 14.641503, 1e-5},
    };
    for (const step& x : steps)
        EXPECT_NEAR(x.value, x.reference, x.tolerance) << x.name;
    EXPECT_NEAR(sun.true_zenith, 90.0 - sun.e0, 1e-12);
    EXPECT_NEAR(sun.azimuth_from_south, sun.azimuth - 180.0, 1e-12);
    EXPECT_EQ(sun.declination, s.delta);
}

// One row of the reference CSV.
struct reference_row {
    double unix_seconds;
    spa_site site;
    double delta_t;
    double zenith;
    double apparent_zenith;
    double azimuth;
    double equation_of_time;
};

bool parse_row(const std::string& line, reference_row& row)
{
    int y, mo, d, h, mi, s;
    char zone[16] = {};
    double lat, lon, elev, p, temp;
    int n = std::sscanf(line.c_str(),
                        "%d-%d-%dT%d:%d:%d%15[^,],%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &y, &mo,
                        &d, &h, &mi, &s, zone, &lat, &lon, &elev, &p, &temp, &row.delta_t,
                        &row.zenith, &row.apparent_zenith, &row.azimuth, &row.equation_of_time);
    if (n != 17)
        return false;
    double offset = 0.0;
    int oh = 0, om = 0;
    if (zone[0] != 'Z' && std::sscanf(zone + 1, "%d:%d", &oh, &om) == 2)
        offset = (zone[0] == '-' ? -1 : 1) * (oh + om / 60.0);
    row.unix_seconds = unix_seconds(y, mo, d, h, mi, s, offset);
    row.site = {lat, lon, elev, p, temp, true};
    return true;
}

TEST(Spa, EveryReferenceRowWithin1e5Degree)
{
    std::ifstream in(SOLAR_TEST_DATA "/spa-reference.csv");
    ASSERT_TRUE(in) << "no " SOLAR_TEST_DATA "/spa-reference.csv";
    std::string line;
    std::getline(in, line); // the header
    int rows = 0;
    while (std::getline(in, line)) {
        reference_row r;
        ASSERT_TRUE(parse_row(line, r)) << line;
        ++rows;
        spa_instant s = solar::spa_instant_at(r.unix_seconds, r.delta_t);
        solar::spa_sun apparent = solar::spa_sun_at(s, solar::prepare_site(r.site));
        spa_site without = r.site;
        without.refraction = false;
        solar::spa_sun true_sun = solar::spa_sun_at(s, solar::prepare_site(without));
        EXPECT_NEAR(apparent.true_zenith, r.zenith, 1e-5) << line;
        EXPECT_NEAR(apparent.zenith, r.apparent_zenith, 1e-5) << line;
        EXPECT_NEAR(true_sun.zenith, r.zenith, 1e-5) << line;
        EXPECT_NEAR(std::remainder(apparent.azimuth - r.azimuth, 360.0), 0.0, 1e-5) << line;
        EXPECT_NEAR(apparent.equation_of_time, r.equation_of_time, 4e-5) << line;
    }
    EXPECT_GT(rows, 200);
}

TEST(Spa, JulianDaysOfBothCalendars)
{
    // Meeus, Astronomical Algorithms, chapter 7: the Gregorian calendar from 1582-10-15,
    // the Julian before it, astronomical years (-1000 is 1001 BC).
    struct date {
        int year;
        int month;
        double day;
        double jd;
    };
    const date dates[] = {
        {2000, 1, 1.5, 2451545.0},   {1987, 1, 27.0, 2446822.5},  {1988, 6, 19.5, 2447332.0},
        {1600, 1, 1.0, 2305447.5},   {1600, 12, 31.0, 2305812.5}, {1582, 10, 15.0, 2299160.5},
        {1582, 10, 4.0, 2299159.5},  {837, 4, 10.3, 2026871.8},   {-123, 12, 31.0, 1676496.5},
        {-122, 1, 1.0, 1676497.5},   {-1000, 7, 12.5, 1356001.0}, {-1000, 2, 29.0, 1355866.5},
        {-1001, 8, 17.9, 1355671.4}, {-4712, 1, 1.5, 0.0},
    };
    for (const date& d : dates)
        EXPECT_NEAR(solar::julian_day(d.year, d.month, d.day), d.jd, 1e-9)
            << d.year << "-" << d.month << "-" << d.day;
    double t = 1.7e9;
    EXPECT_NEAR(solar::unix_seconds_of_julian_day(solar::julian_day_of_unix_seconds(t)), t, 1e-4);
}

// The largest difference of an interpolated instant from the full algorithm's at the
// same instant: every field a site or a column uses, and the sun one site sees.
double difference(const spa_instant& w, const spa_instant& s)
{
    static const solar::spa_site_terms site =
        solar::prepare_site({52.37, 4.9, 10.0, 1013.25, 12.0, true});
    solar::spa_sun a = solar::spa_sun_at(w, site);
    solar::spa_sun b = solar::spa_sun_at(s, site);
    const double differences[] = {std::remainder(w.l - s.l, 360.0),
                                  w.b - s.b,
                                  w.r - s.r,
                                  w.delta_psi - s.delta_psi,
                                  w.epsilon - s.epsilon,
                                  std::remainder(w.nu - s.nu, 360.0),
                                  std::remainder(w.alpha - s.alpha, 360.0),
                                  w.delta - s.delta,
                                  (w.equation_of_time - s.equation_of_time) / 4.0,
                                  a.zenith - b.zenith,
                                  std::remainder(a.azimuth - b.azimuth, 360.0)};
    double worst = 0.0;
    for (double d : differences)
        worst = std::fmax(worst, std::fabs(d));
    return worst;
}

// The walker's instants against spa_instant_at at the same instants.
void expect_walk_matches(double first, double step, long long count, long long stride)
{
    const double delta_t = 69.0;
    solar::spa_instants walk = solar::spa_instants_over(first, step, count, delta_t);
    spa_instant w;
    long long i = 0;
    double worst = 0.0;
    while (solar::next_instant(walk, w)) {
        if (i++ % stride != 0)
            continue;
        spa_instant s = solar::spa_instant_at(first + (i - 1) * step, delta_t);
        ASSERT_EQ(w.jd, s.jd);
        worst = std::fmax(worst, difference(w, s));
    }
    EXPECT_EQ(i, count);
    EXPECT_LT(worst, 1e-6) << "first " << first << " step " << step;
}

TEST(Spa, TheWalkerKeepsWithin1e6DegreeOfTheFullAlgorithm)
{
    const double y2026 = unix_seconds(2026, 1, 1, 0, 0, 0, 0);
    struct grid {
        double first;
        double step;
        long long count;
        long long stride; // every stride-th instant checked, a prime so every phase is
    };
    const grid grids[] = {
        {y2026, 1.0, 2 * 86400, 101},
        {y2026 + 0.25, 60.0, 525600, 97},
        {y2026, 600.0, 52560, 7},
        {y2026 + 17.0, 1800.0, 17520, 3},
        {y2026, 3600.0, 8760, 5},
        {y2026 + 5.0, 21600.0, 1460, 1}, // the coarsest grid on the knots
        {y2026 + 5.0, 100000.0, 400, 1}, // each instant in full
        {unix_seconds(-2000, 1, 1, 0, 0, 0, 0), 60.0, 43200, 13},
        {unix_seconds(6000, 6, 1, 0, 0, 0, 0), 60.0, 43200, 13},
        {unix_seconds(1582, 10, 1, 0, 0, 0, 0), 300.0, 8640, 11},
    };
    for (const grid& g : grids)
        expect_walk_matches(g.first, g.step, g.count, g.stride);
}

// Instants in no order from kept knots: random ones over a few years, through a table of
// knots that holds them all and one so small that it works them out again, at the ends of
// the algorithm's years, and ΔT from none to a large one. A knot's own instant (0 h TT)
// gives the full algorithm's terms.
TEST(Spa, KnotsKeepAnyInstantWithin1e6DegreeOfTheFullAlgorithm)
{
    struct span {
        double from;
        double to;
        double delta_t;
        std::size_t most_kept;
    };
    const span spans[] = {
        {unix_seconds(2024, 1, 1, 0, 0, 0, 0), unix_seconds(2028, 1, 1, 0, 0, 0, 0), 69.2, 2048},
        {unix_seconds(2024, 1, 1, 0, 0, 0, 0), unix_seconds(2028, 1, 1, 0, 0, 0, 0), 0.0, 8},
        {unix_seconds(-2000, 1, 1, 0, 0, 0, 0), unix_seconds(-1999, 1, 1, 0, 0, 0, 0), 46000.0, 64},
        {unix_seconds(5999, 1, 1, 0, 0, 0, 0), unix_seconds(6000, 12, 31, 0, 0, 0, 0), 9000.0, 64},
    };
    std::mt19937_64 random(25);
    for (const span& s : spans) {
        solar::spa_knots knots;
        knots.most_kept = s.most_kept;
        std::uniform_real_distribution<double> instants(s.from, s.to);
        double worst = 0.0;
        for (int i = 0; i < 20000; ++i) {
            double t = instants(random);
            spa_instant kept = solar::spa_instant_at(t, s.delta_t, &knots);
            worst = std::fmax(worst, difference(kept, solar::spa_instant_at(t, s.delta_t)));
        }
        EXPECT_LT(worst, 1e-6) << s.from << " most kept " << s.most_kept;
        EXPECT_GT(worst, 0.0); // interpolated, not evaluated
    }
    solar::spa_knots knots;
    for (double t : {0.0, 1767225600.0, unix_seconds(-2000, 3, 1, 0, 0, 0, 0)}) {
        spa_instant kept = solar::spa_instant_at(t, 0.0, &knots);
        spa_instant full = solar::spa_instant_at(t, 0.0);
        EXPECT_EQ(kept.r, full.r) << t;
        EXPECT_EQ(kept.delta_psi, full.delta_psi) << t;
        EXPECT_EQ(kept.delta, full.delta) << t;
        EXPECT_EQ(kept.nu, full.nu) << t;
        // α comes back by way of L, not limited: 1.4 million degrees in -2000, rounded.
        EXPECT_NEAR(kept.alpha, full.alpha, 1e-9) << t;
    }
}

TEST(Spa, IncidenceOnALevelSurfaceAndOnOneFacingTheSun)
{
    solar::spa_site_terms site = solar::prepare_site(golden);
    for (int hour = 7; hour <= 17; hour += 2) {
        solar::spa_sun sun = solar::spa_sun_at(
            solar::spa_instant_at(unix_seconds(2003, 10, 17, hour, 10, 0, -7), 67.0), site);
        EXPECT_NEAR(solar::spa_incidence(sun, 0.0, 45.0), sun.zenith, 1e-9) << hour;
        // A level surface, and one so nearly level that the sum is the same: the same bits
        // by the formula in full.
        for (double level : {0.0, -0.0})
            EXPECT_EQ(solar::spa_incidence(sun, level, 45.0),
                      solar::spa_incidence(sun, 1e-300, 45.0))
                << hour;
        EXPECT_NEAR(solar::spa_incidence(sun, sun.zenith, sun.azimuth_from_south), 0.0, 1e-5)
            << hour;
        EXPECT_NEAR(solar::spa_incidence(sun, 90.0, sun.azimuth_from_south + 180.0), 180.0 - sun.e,
                    1e-9)
            << hour;
    }
}

TEST(Spa, RefractionLiftsTheSunOnlyAboveTheRefractedHorizon)
{
    // Sunset at Golden: from the refracted horizon down the apparent sun is the true one.
    solar::spa_site_terms site = solar::prepare_site(golden);
    double t = unix_seconds(2003, 10, 17, 16, 0, 0, -7);
    double last_lift = 1.0;
    for (int minute = 0; minute < 180; ++minute) {
        solar::spa_sun sun =
            solar::spa_sun_at(solar::spa_instant_at(t + 60.0 * minute, 67.0), site);
        double lift = sun.true_zenith - sun.zenith;
        if (sun.e0 < -0.83337)
            EXPECT_EQ(lift, 0.0) << minute;
        else
            EXPECT_GT(lift, 0.0) << minute;
        EXPECT_LE(lift, 0.6);
        last_lift = lift;
    }
    EXPECT_EQ(last_lift, 0.0);
}

} // namespace
