// Single- and two-axis trackers: the reference rows of an independent implementation,
// backtracking that leaves the rows just clear of each other's shade (morning and
// evening, level ground and a slope), the rotation limit and the sun down.
#include "solar/tracker.hpp"
#include "support/reference_rows.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;

solar::tracker_axis axis_of(double tilt, double azimuth, double gcr, double max_angle,
                            bool backtrack, double cross = 0.0)
{
    return {tilt, azimuth, max_angle, gcr, backtrack, cross};
}

TEST(Tracker, SingleAxisMatchesTheReferenceRows)
{
    auto rows =
        test_support::read_reference_rows(SOURCE_DIR "/tests/solar/data/tracking-reference.csv");
    ASSERT_EQ(rows.size(), 16u);
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "zenith " << row.at("apparent_zenith") << " azimuth "
                     << row.at("azimuth_north") << " backtrack " << row.at("backtrack"));
        auto tracker = solar::make_tracker(axis_of(row.at("axis_tilt"),
                                                   row.at("axis_azimuth_north"), row.at("gcr"),
                                                   row.at("max_angle"), row.at("backtrack") != 0));
        auto s = solar::track(tracker, row.at("apparent_zenith"), row.at("azimuth_north"));
        EXPECT_TRUE(s.sun_up);
        EXPECT_NEAR(s.tracker_theta, row.at("tracker_theta"), 1e-4);
        EXPECT_NEAR(s.incidence, row.at("aoi"), 1e-4);
        EXPECT_NEAR(s.surface_tilt, row.at("surface_tilt"), 1e-4);
        EXPECT_NEAR(s.surface_azimuth, row.at("surface_azimuth_north"), 1e-4);
        EXPECT_NEAR(s.cos_incidence, std::cos(s.incidence * radians_per_degree), 1e-12);
        // The tracker turned to the same rotation without the sun faces the same way.
        auto turned = solar::turned_to(tracker, s.tracker_theta);
        EXPECT_NEAR(turned.surface_tilt, row.at("surface_tilt"), 1e-4);
        EXPECT_NEAR(turned.surface_azimuth, row.at("surface_azimuth_north"), 1e-4);
    }
}

// The ideal rotation atan2(sx', sz') and the bearing of the rotated normal, worked out in
// full over the sky for a level and a tilted axis: track() reaches both by cheaper exact
// routes (atan where the denominator is positive, 90 degrees across a level axis).
TEST(Tracker, IdealRotationAndBearingAgreeWithTheFullFormulasOverTheSky)
{
    for (double axis_tilt : {0.0, 15.0}) {
        auto tracker = solar::make_tracker(axis_of(axis_tilt, 200, 0.35, 90, false));
        double bt = axis_tilt * radians_per_degree, ba = 200 * radians_per_degree;
        for (double zenith = 1; zenith < 90; zenith += 7) {
            for (double azimuth = 0; azimuth < 360; azimuth += 11) {
                SCOPED_TRACE(testing::Message() << "axis tilt " << axis_tilt << " zenith " << zenith
                                                << " azimuth " << azimuth);
                double z = zenith * radians_per_degree, a = azimuth * radians_per_degree;
                double sx = std::sin(z) * std::sin(a), sy = std::sin(z) * std::cos(a);
                double sz = std::cos(z);
                double across = sx * std::cos(ba) - sy * std::sin(ba);
                double along = sx * std::sin(ba) * std::sin(bt) + sy * std::sin(bt) * std::cos(ba) +
                               sz * std::cos(bt);
                double theta = std::atan2(across, along);
                auto s = solar::track(tracker, zenith, azimuth);
                if (std::fabs(theta) > std::numbers::pi / 2) {
                    EXPECT_DOUBLE_EQ(std::fabs(s.tracker_theta), 90.0);
                    continue;
                }
                EXPECT_NEAR(s.tracker_theta, theta / radians_per_degree, 1e-12);
                double nx =
                    std::cos(theta) * std::sin(bt) * std::sin(ba) + std::sin(theta) * std::cos(ba);
                double ny =
                    std::cos(theta) * std::sin(bt) * std::cos(ba) - std::sin(theta) * std::sin(ba);
                double bearing = std::atan2(nx, ny) / radians_per_degree;
                EXPECT_NEAR(s.surface_azimuth, bearing < 0 ? bearing + 360 : bearing, 1e-9);
            }
        }
    }
}

// Across the axis, modules of width 1 on axes 1 / (GCR cos slope) apart along the
// ground: seen along the sun's rays, the neighbour's module covers a band centred
// |pitch cos(ideal - slope)| from this one's, and both are |cos(rotation - ideal)| wide.
// The gap between the bands: 0 means the shadow just reaches the next row, below 0 shade.
double shade_gap(double rotation, double ideal, double gcr, double slope)
{
    double pitch = 1.0 / (gcr * std::cos(slope * radians_per_degree));
    double apart = std::fabs(pitch * std::cos((ideal - slope) * radians_per_degree));
    return apart - std::fabs(std::cos((rotation - ideal) * radians_per_degree));
}

TEST(Tracker, BacktrackingLeavesTheRowsJustClearOfShadeMorningAndEvening)
{
    struct case_row {
        double zenith, azimuth, axis_azimuth, gcr, slope;
    };
    const case_row cases[] = {
        {80, 100, 180, 0.35, 0}, // morning, level ground
        {84, 260, 180, 0.35, 0}, // evening, level ground
        {78, 85, 180, 0.5, 8},   // morning on ground falling towards the west
        {78, 275, 180, 0.5, 8},  // evening on the same slope
        {82, 280, 180, 0.4, -6}, // evening on ground falling towards the east
        {76, 200, 90, 0.45, 5},  // an east-west axis
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "zenith " << c.zenith << " azimuth " << c.azimuth << " slope " << c.slope);
        auto axis = axis_of(0, c.axis_azimuth, c.gcr, 90, false, c.slope);
        double ideal = solar::track(solar::make_tracker(axis), c.zenith, c.azimuth).tracker_theta;
        EXPECT_LT(shade_gap(ideal, ideal, c.gcr, c.slope), 0.0) << "no shade to avoid";
        axis.backtrack = true;
        auto s = solar::track(solar::make_tracker(axis), c.zenith, c.azimuth);
        EXPECT_NEAR(shade_gap(s.tracker_theta, ideal, c.gcr, c.slope), 0.0, 1e-9);
        // Turned back from the sun towards the ground's own slope, never past it.
        EXPECT_LT((s.tracker_theta - ideal) * (s.tracker_theta - c.slope), 0.0);
    }
}

TEST(Tracker, HoldsAtItsLimitAndRestsFlatWithTheSunDown)
{
    auto limited = solar::make_tracker(axis_of(0, 180, 0.35, 45, false));
    EXPECT_DOUBLE_EQ(solar::track(limited, 70, 90).tracker_theta, -45.0);
    EXPECT_DOUBLE_EQ(solar::track(limited, 70, 270).tracker_theta, 45.0);
    EXPECT_DOUBLE_EQ(solar::track(limited, 70, 270).surface_tilt, 45.0);

    auto tilted = solar::make_tracker(axis_of(20, 170, 0.35, 60, true));
    for (double zenith : {90.0, 100.0, 150.0}) {
        auto s = solar::track(tilted, zenith, 30);
        EXPECT_FALSE(s.sun_up);
        EXPECT_EQ(s.tracker_theta, 0.0);
        EXPECT_NEAR(s.surface_tilt, 20.0, 1e-12);
        EXPECT_NEAR(s.surface_azimuth, 170.0, 1e-12);
    }
    auto level = solar::make_tracker(axis_of(0, 180, 0.35, 60, true));
    EXPECT_EQ(solar::track(level, 120, 0).surface_tilt, 0.0);
}

TEST(Tracker, TwoAxisFacesTheSunWhileItIsUp)
{
    auto s = solar::track_two_axis(35, 140);
    EXPECT_TRUE(s.sun_up);
    EXPECT_EQ(s.incidence, 0.0);
    EXPECT_EQ(s.cos_incidence, 1.0);
    EXPECT_EQ(s.surface_tilt, 35.0);
    EXPECT_EQ(s.surface_azimuth, 140.0);
    auto night = solar::track_two_axis(110, 350);
    EXPECT_FALSE(night.sun_up);
    EXPECT_EQ(night.surface_tilt, 0.0);
    EXPECT_DOUBLE_EQ(night.incidence, 110.0);
}

} // namespace
