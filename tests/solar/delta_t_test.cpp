// ΔT by Espenak & Meeus against the values their publication tabulates from observation
// and from its long-term formula, and the pieces' meeting at their ends.
#include "solar/delta_t.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DeltaT, NearThePublishedValuesFrom2000BcTo2005)
{
    struct value {
        int year;
        double seconds;
        double tolerance;
    };
    const value values[] = {
        {-1000, 25400, 300}, {-500, 17190, 100}, {0, 10580, 60},    {500, 5710, 40},
        {1000, 1570, 20},    {1500, 200, 10},    {1600, 120, 5},    {1700, 9, 2},
        {1750, 13, 2},       {1800, 14, 1},      {1850, 7, 1},      {1900, -3, 1},
        {1950, 29, 1},       {1970, 40.2, 0.5},  {1990, 56.9, 0.5}, {2005, 64.7, 0.5},
    };
    for (const value& v : values)
        EXPECT_NEAR(solar::espenak_meeus_delta_t(v.year, 1), v.seconds, v.tolerance) << v.year;
}

TEST(DeltaT, ThePiecesMeetWhereTheyJoin)
{
    const int joins[] = {-500, 500,  1600, 1700, 1800, 1860, 1900,
                         1920, 1941, 1961, 1986, 2005, 2050, 2150};
    for (int year : joins) {
        double before = solar::espenak_meeus_delta_t(year - 1, 12);
        double after = solar::espenak_meeus_delta_t(year, 1);
        EXPECT_NEAR(after, before, 2.0) << year;
    }
    // The month moves the middle of the span: a rising ΔT rises within the year.
    EXPECT_GT(solar::espenak_meeus_delta_t(2026, 12), solar::espenak_meeus_delta_t(2026, 1));
}

} // namespace
