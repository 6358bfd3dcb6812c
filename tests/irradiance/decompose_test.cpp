// Erbs and DISC against the reference rows of an independent implementation and one
// row of each worked by hand.
#include "irradiance/decompose.hpp"
#include "support/reference_rows.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Decompose, ErbsAndDiscMatchTheReferenceRows)
{
    auto rows = test_support::read_reference_rows(
        SOURCE_DIR "/tests/irradiance/data/decomposition-reference.csv");
    ASSERT_EQ(rows.size(), 8u);
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "day " << row.at("day") << " ghi " << row.at("ghi")
                                        << " zenith " << row.at("zenith"));
        auto e = irradiance::erbs(row.at("ghi"), row.at("zenith"), row.at("day"));
        EXPECT_NEAR(e.dni, row.at("erbs_dni"), 0.01);
        EXPECT_NEAR(e.dhi, row.at("erbs_dhi"), 0.01);
        EXPECT_NEAR(e.kt, row.at("erbs_kt"), 1e-5);
        auto d = irradiance::disc(row.at("ghi"), row.at("zenith"), row.at("day"));
        EXPECT_NEAR(d.dni, row.at("disc_dni"), 0.01);
        EXPECT_NEAR(d.kt, row.at("disc_kt"), 1e-5);
        EXPECT_NEAR(d.air_mass, row.at("disc_airmass"), 1e-5);
    }
}

// 1 January, zenith 60: E0 = 1366.1 (1.00011 + 0.034221 + 0.000719) = 1413.9818.
// Erbs, GHI 100: kt = 100 / (1413.9818 x 0.5) = 0.141445, below 0.22, so the diffuse
// fraction is 1 - 0.09 kt = 0.987270: DHI 98.7270, DNI (100 - 98.7270) / 0.5 = 2.5460.
TEST(Decompose, ErbsByHand)
{
    auto e = irradiance::erbs(100, 60, 1);
    EXPECT_NEAR(e.kt, 0.141445, 1e-6);
    EXPECT_NEAR(e.dhi, 98.7270, 1e-4);
    EXPECT_NEAR(e.dni, 2.5460, 1e-4);
}

// 1 January, zenith 30, GHI 700, sea-level pressure: E0 = 1370 x 1.03505 = 1418.0185,
// kt = 700 / (1418.0185 cos 30) = 0.570014 (so the low-kt a, b, c), air mass
// 1 / (cos 30 + 0.15 x 63.885^-1.253) = 1.153608; Kn E0 = 307.5143 and the diffuse the
// rest of GHI, 700 - 307.5143 cos 30 = 433.6848.
TEST(Decompose, DiscByHand)
{
    auto d = irradiance::disc(700, 30, 1);
    EXPECT_NEAR(d.kt, 0.570014, 1e-6);
    EXPECT_NEAR(d.air_mass, 1.153608, 1e-6);
    EXPECT_NEAR(d.dni, 307.5143, 1e-3);
    EXPECT_NEAR(d.dhi, 433.6848, 1e-3);
}

TEST(Decompose, Beyond87DegreesAllIsDiffuseAndClearnessIsAtMost1)
{
    for (double zenith : {87.5, 89.9, 95.0}) {
        SCOPED_TRACE(zenith);
        auto e = irradiance::erbs(20, zenith, 100);
        EXPECT_EQ(e.dni, 0.0);
        EXPECT_EQ(e.dhi, 20.0);
        auto d = irradiance::disc(20, zenith, 100);
        EXPECT_EQ(d.dni, 0.0);
        EXPECT_EQ(d.dhi, 20.0);
        EXPECT_LE(d.air_mass, 12.0);
    }
    // More than the extraterrestrial light (a sensor's fault) is clearness 1, no more.
    EXPECT_EQ(irradiance::erbs(1500, 10, 172).kt, 1.0);
    EXPECT_EQ(irradiance::disc(1500, 10, 172).kt, 1.0);
    // A low pressure thins the air the beam crosses.
    EXPECT_LT(irradiance::disc(600, 50, 100, 800).air_mass,
              irradiance::disc(600, 50, 100).air_mass);
}

} // namespace
