// The irradiance on a tilted surface, held to reference rows of an independent
// implementation for all four sky models, and the sun-down and no-diffuse hours.
#include "irradiance/sky.hpp"
#include "support/reference_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

using irradiance::sky_model;

double cosd(double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }
double sind(double degrees) { return std::sin(degrees * std::numbers::pi / 180.0); }

irradiance::poa_inputs inputs_of(const test_support::reference_row& row)
{
    double zenith = row.at("apparent_zenith");
    double tilt = row.at("tilt");
    double cos_incidence =
        cosd(zenith) * cosd(tilt) +
        sind(zenith) * sind(tilt) * cosd(row.at("azimuth_north") - row.at("surface_azimuth_north"));
    double day = row.at("day");
    return {tilt,
            cos_incidence,
            zenith,
            row.at("ghi"),
            row.at("dni"),
            row.at("dhi"),
            row.at("albedo"),
            irradiance::extraterrestrial_normal(day),
            irradiance::relative_air_mass(zenith).value_or(0.0)};
}

TEST(Sky, EveryModelMatchesTheReferenceRows)
{
    auto rows =
        test_support::read_reference_rows(SOURCE_DIR "/tests/irradiance/data/poa-reference.csv");
    ASSERT_EQ(rows.size(), 12u);
    const std::pair<sky_model, std::string> models[] = {{sky_model::isotropic, "isotropic"},
                                                        {sky_model::hay_davies, "haydavies"},
                                                        {sky_model::hdkr, "reindl"},
                                                        {sky_model::perez, "perez"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "day " << row.at("day") << " zenith " << row.at("apparent_zenith"));
        irradiance::poa_inputs in = inputs_of(row);
        EXPECT_NEAR(in.dni_extra, row.at("dni_extra"), 1e-4);
        // The zeniths are given to 1e-4 degrees; the air mass, from the unrounded ones.
        EXPECT_NEAR(in.air_mass, row.at("airmass"), 1e-5 * row.at("airmass"));
        for (const auto& [model, name] : models) {
            SCOPED_TRACE(name);
            irradiance::poa_components poa = irradiance::plane_of_array(model, in);
            EXPECT_NEAR(poa.poa_global, row.at(name + "_poa_global"), 0.01);
            EXPECT_NEAR(poa.poa_sky_diffuse, row.at(name + "_poa_sky_diffuse"), 0.01);
            EXPECT_NEAR(poa.poa_direct, row.at("poa_direct"), 0.01);
            EXPECT_NEAR(poa.poa_ground_diffuse, row.at("poa_ground_diffuse"), 0.01);
            EXPECT_NEAR(poa.poa_isotropic + poa.poa_circumsolar + poa.poa_horizon,
                        poa.poa_sky_diffuse, 1e-9);
        }
    }
}

// Each of the eight sky-clearness bins reached in turn (DNI / DHI chosen for an epsilon
// inside the bin), its F1 and F2 from the published table: the coefficients compiled in
// are the table's.
TEST(Sky, PerezUsesThePublishedCoefficientsOfEveryBin)
{
    auto bins = test_support::read_reference_rows(
        SOURCE_DIR "/tests/irradiance/data/perez-1990-coefficients.csv");
    ASSERT_EQ(bins.size(), 8u);
    const double z = 50 * std::numbers::pi / 180, kz3 = 1.041 * z * z * z;
    const double dhi = 100, air_mass = 1.5, dni_extra = 1400, tilt = 40, cos_incidence = 0.9;
    for (const auto& bin : bins) {
        SCOPED_TRACE(testing::Message() << "bin " << bin.at("bin"));
        double high = std::isinf(bin.at("epsilon_high")) ? 10.0 : bin.at("epsilon_high");
        double epsilon = (bin.at("epsilon_low") + high) / 2;
        double dni = dhi * (epsilon * (1 + kz3) - 1 - kz3);
        irradiance::poa_inputs in{tilt, cos_incidence, 50,      dni * cosd(50) + dhi, dni, dhi,
                                  0.2,  dni_extra,     air_mass};
        auto poa = irradiance::plane_of_array(sky_model::perez, in);
        double delta = dhi * air_mass / dni_extra;
        double f1 = std::max(0.0, bin.at("f11") + bin.at("f12") * delta + bin.at("f13") * z);
        double f2 = bin.at("f21") + bin.at("f22") * delta + bin.at("f23") * z;
        EXPECT_NEAR(poa.poa_isotropic, dhi * (1 - f1) * (1 + cosd(tilt)) / 2, 1e-9);
        EXPECT_NEAR(poa.poa_circumsolar, dhi * f1 * cos_incidence / cosd(50), 1e-9);
        EXPECT_NEAR(poa.poa_horizon, dhi * f2 * sind(tilt), 1e-9);
    }
}

TEST(Sky, EachModelSplitsItsSkyIntoThePartsItNames)
{
    // A clear noon on a steep surface facing the sun: every part of every model shows.
    irradiance::poa_inputs in{60, cosd(10), 30, 800, 850, 100, 0.2, 1400, 1.15};
    auto iso = irradiance::plane_of_array(sky_model::isotropic, in);
    EXPECT_DOUBLE_EQ(iso.poa_isotropic, 100 * (1 + cosd(60)) / 2);
    EXPECT_EQ(iso.poa_circumsolar, 0.0);
    EXPECT_EQ(iso.poa_horizon, 0.0);
    auto hay = irradiance::plane_of_array(sky_model::hay_davies, in);
    EXPECT_GT(hay.poa_circumsolar, 0.0);
    EXPECT_EQ(hay.poa_horizon, 0.0);
    auto hdkr = irradiance::plane_of_array(sky_model::hdkr, in);
    EXPECT_DOUBLE_EQ(hdkr.poa_circumsolar, hay.poa_circumsolar);
    EXPECT_DOUBLE_EQ(hdkr.poa_isotropic, hay.poa_isotropic);
    EXPECT_GT(hdkr.poa_horizon, 0.0);
    auto perez = irradiance::plane_of_array(sky_model::perez, in);
    EXPECT_GT(perez.poa_circumsolar, 0.0);
    EXPECT_NE(perez.poa_horizon, 0.0);
}

// Low suns, where the models' floors on cos zenith decide, worked by hand. Hay-Davies at
// zenith 89.5 on a wall facing the sun (cos incidence sin 89.5): A = 50 / 1400, Rb =
// 0.999962 / 0.01745 (the floor), circumsolar 40 A Rb = 81.8634, isotropic
// 40 (1 - A) / 2 = 19.2857. Perez at zenith 87 (z = 1.518436 rad), DHI 60, DNI 100, air
// mass 15, on a wall with cos incidence 0.6: epsilon = (160 / 60 + 1.041 z^3) /
// (1 + 1.041 z^3) = 1.35885, bin 3; delta = 60 x 15 / 1400 = 0.642857; F1 = 0.33 +
// 0.487 delta - 0.221 z = 0.307497, F2 = 0.055 - 0.064 delta - 0.026 z = -0.0256222;
// circumsolar 60 F1 0.6 / cos 85 (the floor) = 127.0128, isotropic 60 (1 - F1) / 2 =
// 20.7751, horizon 60 F2 = -1.53733.
TEST(Sky, LowSunsByHand)
{
    irradiance::poa_inputs hay_in{90, sind(89.5), 89.5, 50 * cosd(89.5) + 40, 50, 40, 0.2, 1400, 0};
    auto hay = irradiance::plane_of_array(sky_model::hay_davies, hay_in);
    EXPECT_NEAR(hay.poa_circumsolar, 81.8634, 1e-4);
    EXPECT_NEAR(hay.poa_isotropic, 19.2857, 1e-4);
    irradiance::poa_inputs perez_in{90, 0.6, 87, 100 * cosd(87) + 60, 100, 60, 0.2, 1400, 15};
    auto perez = irradiance::plane_of_array(sky_model::perez, perez_in);
    EXPECT_NEAR(perez.poa_circumsolar, 127.0128, 1e-4);
    EXPECT_NEAR(perez.poa_isotropic, 20.7751, 1e-4);
    EXPECT_NEAR(perez.poa_horizon, -1.53733, 1e-5);
}

// A horizon term below the rest (F2 = 0.156 - 1.377 x 2.14 + 0.251 x 1.047 = -2.53 in the
// clearest bin, from an air mass of 30) gives no sky at all, not a negative one.
TEST(Sky, PerezNeverGivesANegativeSky)
{
    irradiance::poa_inputs in{90, 0.0, 60, 700, 1200, 100, 0.2, 1400, 30};
    auto poa = irradiance::plane_of_array(sky_model::perez, in);
    EXPECT_EQ(poa.poa_sky_diffuse, 0.0);
    EXPECT_EQ(poa.poa_isotropic, 0.0);
    EXPECT_EQ(poa.poa_horizon, 0.0);
}

TEST(Sky, TheSunDownOrNoDiffuseLightGivesNoSkyAndNoBeamBlowUp)
{
    struct case_row {
        double zenith, dni, dhi;
        bool beam;
    };
    // A tilted surface facing a sun just below the horizon would see Rb without bound.
    const case_row cases[] = {{90.0, 50, 30, false}, {95.0, 0, 20, false}, {60.0, 300, 0, true}};
    for (const auto& c : cases) {
        irradiance::poa_inputs in{90, 0.9, c.zenith, 40, c.dni, c.dhi, 0.2, 1400, 5.0};
        for (auto model :
             {sky_model::isotropic, sky_model::hay_davies, sky_model::hdkr, sky_model::perez}) {
            SCOPED_TRACE(testing::Message()
                         << "zenith " << c.zenith << " model " << static_cast<int>(model));
            auto poa = irradiance::plane_of_array(model, in);
            EXPECT_EQ(poa.poa_sky_diffuse, 0.0);
            EXPECT_EQ(poa.poa_direct, c.beam ? c.dni * 0.9 : 0.0);
            EXPECT_DOUBLE_EQ(poa.poa_ground_diffuse, 40 * 0.2 / 2);
            EXPECT_DOUBLE_EQ(poa.poa_global, poa.poa_direct + poa.poa_ground_diffuse);
        }
    }
    EXPECT_FALSE(irradiance::relative_air_mass(90.0));
    ASSERT_TRUE(irradiance::relative_air_mass(0.0));
    EXPECT_NEAR(*irradiance::relative_air_mass(0.0), 1.0, 1e-3);
}

TEST(Sky, BeamBehindTheSurfaceIsZero)
{
    irradiance::poa_inputs in{90, -0.5, 40, 500, 600, 100, 0.2, 1400, 1.3};
    EXPECT_EQ(irradiance::plane_of_array(sky_model::perez, in).poa_direct, 0.0);
}

} // namespace
