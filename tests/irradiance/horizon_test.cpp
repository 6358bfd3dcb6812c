// A site's horizon: reading its file (and refusing each kind of bad one with its line),
// the line's elevation between and across the points, the sun behind it, and the share of
// the sky a surface sees above it against closed forms.
#include "irradiance/horizon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using irradiance::horizon_fault;

constexpr double radians_per_degree = std::numbers::pi / 180.0;

irradiance::horizon_profile profile_of(std::string_view text)
{
    auto reading = irradiance::parse_horizon(text);
    EXPECT_EQ(reading.fault, horizon_fault::none) << reading.line << ": " << reading.message;
    return reading.profile;
}

TEST(Horizon, ReadsPointsPastAHeaderCommentsAndBlankLines)
{
    auto profile = profile_of("azimuth,elevation\r\n# surveyed 2026\n\n270, 4  # west\n"
                              "90,10\r\n 0 , 2\n360,2\n180,-3.5\n");
    ASSERT_EQ(profile.points.size(), 4u);
    const double azimuths[] = {0, 90, 180, 270}, elevations[] = {2, 10, -3.5, 4};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(profile.points[i].azimuth, azimuths[i]);
        EXPECT_EQ(profile.points[i].elevation, elevations[i]);
    }
}

TEST(Horizon, RefusesEachKindOfBadFileAtItsLine)
{
    struct case_row {
        const char* text;
        horizon_fault fault;
        int line;
    };
    const case_row cases[] = {
        {"0,1\n90,2\n400,3\n", horizon_fault::azimuth_out_of_range, 3},
        {"0,1\n-1,2\n", horizon_fault::azimuth_out_of_range, 2},
        {"# a\n0,1\n90,91\n", horizon_fault::elevation_out_of_range, 3},
        {"0,-10.5\n90,2\n", horizon_fault::elevation_out_of_range, 1},
        {"azimuth,elevation\n10,5\n", horizon_fault::too_few_points, 0},
        {"", horizon_fault::too_few_points, 0},
        {"0,5\n360,5\n", horizon_fault::too_few_points, 0},
        {"0,1\n90,2\n\n90,3\n", horizon_fault::repeated_azimuth, 4},
        {"0,1\n90,2\n360,3\n", horizon_fault::repeated_azimuth, 3},
        {"0,1\n90,2\nnorth,3\n", horizon_fault::malformed_line, 3},
        {"0,1\n90\n", horizon_fault::malformed_line, 2},
        {"0,1\n90,2,7\n", horizon_fault::malformed_line, 2},
        {"0,1\n90,nan\n", horizon_fault::malformed_line, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto reading = irradiance::parse_horizon(c.text);
        EXPECT_EQ(reading.fault, c.fault);
        EXPECT_EQ(reading.line, c.line);
        EXPECT_FALSE(reading.message.empty());
    }
}

TEST(Horizon, IsLinearBetweenPointsAndAcrossNorth)
{
    auto profile = profile_of("10,4\n100,10\n300,0\n");
    struct case_row {
        double azimuth, elevation;
    };
    // Across north from 300 to 10 (70 degrees): 0 at 300, 4 at 10.
    const case_row cases[] = {{10, 4},
                              {55, 7},
                              {100, 10},
                              {200, 5},
                              {300, 0},
                              {335, 2},
                              {0, 3.4285714285714284},
                              {360, 3.4285714285714284},
                              {-25, 2},
                              {730, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.azimuth);
        EXPECT_NEAR(irradiance::horizon_elevation(profile, c.azimuth), c.elevation, 1e-12);
    }
}

// The sun at latitude 52 degrees on 21 December (declination -23.44): at noon it stands
// 14.6 degrees up, so a 20-degree ridge over the southern half of the sky hides it all
// day, and on 21 June it clears the ridge at noon.
TEST(Horizon, ASouthernRidgeHidesTheWinterSunAllDay)
{
    auto ridge = profile_of("0,0\n80,0\n100,20\n260,20\n280,0\n");
    auto sun = [](double declination, double hour_angle, double& zenith, double& azimuth) {
        double phi = 52 * radians_per_degree, d = declination * radians_per_degree;
        double w = hour_angle * radians_per_degree;
        double cos_z = std::sin(phi) * std::sin(d) + std::cos(phi) * std::cos(d) * std::cos(w);
        zenith = std::acos(cos_z) / radians_per_degree;
        double east = -std::cos(d) * std::sin(w);
        double north = std::cos(phi) * std::sin(d) - std::sin(phi) * std::cos(d) * std::cos(w);
        azimuth = std::atan2(east, north) / radians_per_degree;
        if (azimuth < 0)
            azimuth += 360;
    };
    int hours_up = 0;
    for (double w = -180; w <= 180; w += 2.5) {
        double zenith, azimuth;
        sun(-23.44, w, zenith, azimuth);
        if (zenith >= 90)
            continue;
        ++hours_up;
        SCOPED_TRACE(testing::Message() << "hour angle " << w << " azimuth " << azimuth);
        EXPECT_TRUE(irradiance::sun_hidden(ridge, zenith, azimuth));
    }
    EXPECT_GT(hours_up, 20);
    double zenith, azimuth;
    sun(23.44, 0, zenith, azimuth);
    EXPECT_NEAR(azimuth, 180, 1e-9);
    EXPECT_FALSE(irradiance::sun_hidden(ridge, zenith, azimuth));
}

TEST(Horizon, SkyShareMatchesClosedForms)
{
    // At or below the horizontal nothing of the sky dome is hidden, exactly.
    for (const char* flat : {"0,0\n180,0\n", "0,-5\n90,0\n200,-10\n"}) {
        auto profile = profile_of(flat);
        for (double tilt : {0.0, 30.0, 90.0, 135.0})
            EXPECT_EQ(irradiance::sky_view_share(profile, tilt, 200), 1.0) << flat << tilt;
    }
    // A uniform horizon of H: the hidden band weighted by sin h (horizontal surface) is
    // pi sin^2 H of pi, and by cos h cos(azimuth) (vertical surface) (H + sin 2H / 2) of
    // pi / 2 (the half in front of it).
    auto uniform = profile_of("0,10\n120,10\n240,10\n");
    double h = 10 * radians_per_degree;
    EXPECT_NEAR(irradiance::sky_view_share(uniform, 0, 0), std::cos(h) * std::cos(h), 1e-12);
    EXPECT_NEAR(irradiance::sky_view_share(uniform, 90, 180),
                1 - (h + std::sin(2 * h) / 2) / (std::numbers::pi / 2), 1e-6);
    // A ridge behind a vertical surface hides none of the sky in front of it; in front of
    // it, more than the same ridge behind a horizontal one does.
    auto north_ridge = profile_of("0,30\n60,0\n300,0\n");
    EXPECT_EQ(irradiance::sky_view_share(north_ridge, 90, 180), 1.0);
    EXPECT_LT(irradiance::sky_view_share(north_ridge, 90, 0),
              irradiance::sky_view_share(north_ridge, 0, 0));
}

// The share by brute force: the sky below the line, cell by cell in azimuth and in
// elevation up to the line, weighted by the cosine of incidence where it faces the
// surface, over pi (1 + cos tilt) / 2.
double share_by_cells(const irradiance::horizon_profile& profile, double tilt, double facing)
{
    constexpr int azimuths = 720, elevations = 200;
    double b = tilt * radians_per_degree, g = facing * radians_per_degree, hidden = 0;
    for (int i = 0; i < azimuths; ++i) {
        double phi = (i + 0.5) * 2 * std::numbers::pi / azimuths;
        double ridge =
            std::max(0.0, irradiance::horizon_elevation(profile, phi / radians_per_degree));
        double dh = ridge * radians_per_degree / elevations;
        for (int j = 0; j < elevations; ++j) {
            double h = (j + 0.5) * dh;
            double cos_incidence =
                std::sin(b) * std::cos(h) * std::cos(phi - g) + std::cos(b) * std::sin(h);
            hidden += std::max(0.0, cos_incidence) * std::cos(h) * dh;
        }
    }
    hidden *= 2 * std::numbers::pi / azimuths;
    return 1 - hidden / (std::numbers::pi * (1 + std::cos(b)) / 2);
}

TEST(Horizon, SkyShareMatchesABruteForceIntegralOverAnUnevenHorizon)
{
    auto hills = profile_of("0,5\n40,18\n95,2\n150,35\n185,12\n230,-4\n300,25\n");
    for (double tilt : {0.0, 20.0, 45.0, 75.0, 90.0, 120.0}) {
        for (double facing : {0.0, 160.0, 250.0}) {
            SCOPED_TRACE(testing::Message() << "tilt " << tilt << " facing " << facing);
            EXPECT_NEAR(irradiance::sky_view_share(hills, tilt, facing),
                        share_by_cells(hills, tilt, facing), 1e-5);
        }
    }
}

} // namespace
