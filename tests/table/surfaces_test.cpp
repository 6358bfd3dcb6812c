// What the rows add for a site's horizon and for weather files of GHI alone: the sky
// share of a tracker from its grid against the share worked out in full, the plane of
// array under the horizon, and the split of GHI by each model, one row by hand.
#include "table/rows/decomposition.hpp"
#include "table/rows/horizon_sky.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>

namespace {

// Six bearing,elevation pairs at uneven spacing, one below the horizontal (-3 at 300). The check
// on the fault does not stop the test, so a failed parse is reported here and the profile is still
// returned.
irradiance::horizon_profile hills()
{
    auto reading = irradiance::parse_horizon("0,4\n60,18\n110,2\n170,9\n230,25\n300,-3\n");
    EXPECT_EQ(reading.fault, irradiance::horizon_fault::none);
    return reading.profile;
}

TEST(SkyViewShares, TrackerGridHoldsToTheShareWorkedOutInFull)
{
    irradiance::horizon_profile horizon = hills();
    // The limit itself differs between axes. The loop below includes its upper bound, so an axis
    // with a limit of 0 still gets one comparison, at theta 0.
    for (solar::tracker_axis axis :
         {solar::tracker_axis{}, solar::tracker_axis{25.0, 200.0, 50.0, 0.4, true, 5.0},
          solar::tracker_axis{0.0, 90.0, 0.0, 0.4, true, 0.0}}) {
        auto tracker = solar::make_tracker(axis);
        // The last argument is true where shares are asked for by rotation, and false in the next
        // test, where they are asked for by tilt and bearing.
        table::sky_view_shares shares(horizon, tracker, true);
        double worst = 0.0;
        // From a whole-degree limit, steps of 0.37 meet a whole degree only once in 100, so nearly
        // all angles compared fall between whole degrees.
        for (double theta = -axis.max_angle; theta <= axis.max_angle; theta += 0.37) {
            auto surface = solar::turned_to(tracker, theta);
            double full =
                irradiance::sky_view_share(horizon, surface.surface_tilt, surface.surface_azimuth);
            worst = std::max(worst, std::fabs(shares.of_rotation(theta) - full));
        }
        EXPECT_LT(worst, 1e-4) << "axis tilt " << axis.axis_tilt << " limit " << axis.max_angle;
    }
}

irradiance::horizon_profile profile_of(const std::string& text)
{
    auto reading = irradiance::parse_horizon(text);
    EXPECT_EQ(reading.fault, irradiance::horizon_fault::none) << text;
    return reading.profile;
}

// 48 points 7.5 degrees apart, from 0 to 35 degrees at random.
std::string jagged_profile()
{
    // The fixed seed repeats the profile from run to run. The distribution's algorithm is left to
    // the standard library, so another library may give other elevations.
    std::mt19937 draw(26);
    std::uniform_real_distribution<double> elevation(0.0, 35.0);
    std::string text;
    // The last bearing is 47 * 7.5 = 352.5; one more point would be 360, north again.
    for (int i = 0; i < 48; ++i)
        text += std::to_string(i * 7.5) + "," + std::to_string(elevation(draw)) + "\n";
    return text;
}

TEST(SkyViewShares, FacingSurfaceHoldsToTheShareWorkedOutInFull)
{
    auto tracker = solar::make_tracker({});
    std::mt19937 draw(4);
    std::uniform_real_distribution<double> tilt(0.0, 90.0), bearing(0.0, 360.0);
    // A level horizon at 0 and at 12 degrees, a single peak of 35 due south, and a jagged one.
    for (const std::string& text : {std::string("0,0\n180,0\n"), std::string("0,12\n180,12\n"),
                                    std::string("0,0\n150,0\n180,35\n210,0\n"), jagged_profile()}) {
        irradiance::horizon_profile horizon = profile_of(text);
        table::sky_view_shares shares(horizon, tracker, false);
        double worst = 0.0;
        auto compare = [&](double t, double b) {
            double full = irradiance::sky_view_share(horizon, t, b);
            worst = std::max(worst, std::fabs(shares.of_surface(t, b) - full));
        };
        // The grid's edges: flat, upright, and bearings either side of north.
        for (double t : {0.0, 1.0, 89.5, 90.0})
            for (double b : {0.0, 0.7, 180.0, 359.6, 360.0})
                compare(t, b);
        // Both draws share one engine and C++ leaves the order of arguments open, so the pairs can
        // differ between compilers; the bound has to hold for whichever come.
        for (int i = 0; i < 2000; ++i)
            compare(tilt(draw), bearing(draw));
        EXPECT_LT(worst, 1e-4) << text;
    }
}

TEST(UnderHorizon, NoBeamWhileShadedAndTheIsotropicSkyScaled)
{
    irradiance::poa_inputs in;
    in.tilt = 30.0;
    in.cos_incidence = 0.9;
    in.apparent_zenith = 40.0;
    in.dni = 700.0;
    in.dhi = 120.0;
    // GHI closes with the beam and diffuse parts: 700 * cos 40 + 120, about 656.
    in.ghi = 700.0 * std::cos(40.0 * std::numbers::pi / 180.0) + 120.0;
    in.dni_extra = irradiance::extraterrestrial_normal(172.0);
    auto open = irradiance::plane_of_array(irradiance::sky_model::hay_davies, in);
    // Without a circumsolar part, the check below that it passes through unchanged would compare 0
    // with 0.
    ASSERT_GT(open.poa_circumsolar, 0.0);
    for (bool shaded : {false, true}) {
        SCOPED_TRACE(shaded);
        auto under = table::under_horizon(open, shaded, 0.8);
        EXPECT_EQ(under.poa_direct, shaded ? 0.0 : open.poa_direct);
        EXPECT_DOUBLE_EQ(under.poa_isotropic, 0.8 * open.poa_isotropic);
        EXPECT_EQ(under.poa_circumsolar, open.poa_circumsolar);
        EXPECT_EQ(under.poa_ground_diffuse, open.poa_ground_diffuse);
        // Only the isotropic part shrinks: were it 100, it would become 80 and the sky diffuse
        // would fall by 20, shaded or not.
        EXPECT_DOUBLE_EQ(under.poa_sky_diffuse, open.poa_sky_diffuse - 0.2 * open.poa_isotropic);
        EXPECT_DOUBLE_EQ(under.poa_global,
                         under.poa_direct + under.poa_sky_diffuse + under.poa_ground_diffuse);
    }
}

// One row by hand: the first day of the year (its day angle 0), the sun at 60 degrees
// from the zenith, 400 W/m2 of GHI.
constexpr double ghi = 400.0;
constexpr double cos_zenith = 0.5;
// At day angle 0 the cosine terms of the series are 1 and the sine terms vanish, leaving 1.03505.
constexpr double day_factor = 1.00011 + 0.034221 + 0.000719;

TEST(SplitGhi, ErbsByHand)
{
    // kt is about 0.566, in the middle range of Erbs, where the quartic applies. The fraction is
    // then about 0.516, giving DHI near 206 and DNI near 387.
    double kt = ghi / (1366.1 * day_factor * cos_zenith);
    double fraction = 0.9511 - 0.1604 * kt + 4.388 * kt * kt - 16.638 * std::pow(kt, 3) +
                      12.336 * std::pow(kt, 4);
    auto split = table::split_ghi({}, {ghi, std::nullopt, std::nullopt}, 60.0, 1.0, 1013.25);
    EXPECT_TRUE(split.decomposed);
    EXPECT_NEAR(split.dhi, fraction * ghi, 1e-6);
    EXPECT_NEAR(split.dni, (ghi - fraction * ghi) / cos_zenith, 1e-6);
}

TEST(SplitGhi, DiscByHand)
{
    // DISC takes 1370 as its solar constant, not the 1366.1 used for Erbs, so kt comes out
    // slightly lower, about 0.564.
    double e0 = 1370.0 * day_factor;
    double kt = ghi / (e0 * cos_zenith);
    // The coefficients of a, b and c below hold only for kt up to 0.6; a changed GHI or zenith
    // could need the other set.
    ASSERT_LT(kt, 0.6);
    double am = 1.0 / (cos_zenith + 0.15 * std::pow(93.885 - 60.0, -1.253));
    double a = 0.512 - 1.56 * kt + 2.286 * kt * kt - 2.222 * std::pow(kt, 3);
    double b = 0.37 + 0.962 * kt;
    double c = -0.28 + 0.932 * kt - 2.048 * kt * kt;
    double kn = 0.866 - 0.122 * am + 0.0121 * am * am - 0.000653 * std::pow(am, 3) +
                0.000014 * std::pow(am, 4) - (a + b * std::exp(c * am));
    table::decompose_choice disc{table::decompose_model::disc};
    // Forced: the file's own DNI and DHI give way.
    auto split = table::split_ghi(disc, {ghi, 1.0, 2.0}, 60.0, 1.0, 1013.25);
    EXPECT_TRUE(split.decomposed);
    EXPECT_NEAR(split.dni, kn * e0, 1e-6);
    EXPECT_NEAR(split.dhi, ghi - kn * e0 * cos_zenith, 1e-6);
}

TEST(SplitGhi, TheFilesOwnPartsUnlessOneIsMissing)
{
    // These parts do not add up to GHI (300 * 0.5 + 90 = 240, not 400), yet they must come back
    // exactly as given.
    auto own = table::split_ghi({}, {ghi, 300.0, 90.0}, 60.0, 1.0, 1013.25);
    EXPECT_FALSE(own.decomposed);
    EXPECT_EQ(own.dni, 300.0);
    EXPECT_EQ(own.dhi, 90.0);
    auto half = table::split_ghi({}, {ghi, 300.0, std::nullopt}, 60.0, 1.0, 1013.25);
    EXPECT_TRUE(half.decomposed);
    // One missing part discards the other too: DNI is worked out afresh from GHI.
    EXPECT_NE(half.dni, 300.0);
}

} // namespace
