// The geometry of one input set, checked against the worked results and the
// cases where a rounding or an absurd input decides the outcome.
#include "runtime/errors.hpp"
#include "solar/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using solar::tracking;

// Runs solar::compute on single input sets and checks the stored results, at the precision a user
// sees or down to the last bit of a single. The inputs helper fills an input_set, compute returns
// a results value, and shown and shown_degrees turn its fields into text for comparison with
// worked figures. Angles are stored in radians, so they are converted back with the factor kept in
// the same results value. The later tests push inputs to the poles, to rounding limits and to
// magnitudes where a runtime error must stop the computation.
solar::input_set inputs(tracking code, float latitude, float day, float time, float slope = 0.0f,
                        float azimuth = 0.0f)
{
    // The struct takes the time last, while the helper takes it before the slope and azimuth, so
    // that tracking cases can omit those two. Both are floats, so the compiler would not notice a
    // swap.
    return {code, latitude, day, slope, azimuth, time};
}

// The stored value rounded half up at `decimals` places, as the results file
// shows it. The scaling is exact for single values of this size.
std::string shown(float value, int decimals)
{
    double scale = std::pow(10.0, decimals);
    // The magnitude is rounded and the sign added afterwards, so a half goes away from zero for
    // negative values too.
    auto units = static_cast<long long>(std::floor(std::fabs(double{value}) * scale + 0.5));
    std::string digits = std::to_string(units);
    // There must be a digit before the point: 0.81 at two places gives 81, is padded to 081 and
    // becomes 0.81.
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, decimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - decimals, ".");
    // A negative value that rounds to zero loses its sign: -0.04 at one place shows as 0.0.
    return (value < 0 && units != 0 ? "-" : "") + digits;
}

std::string shown_degrees(float radians, const solar::results& r)
{
    // The result's own single-precision factor is used, not an exact pi / 180, so that the text
    // matches what the conversion for display gives.
    return shown(solar::display_degrees(radians, r.deg_to_rad), 1);
}

// The expected figures are text, which makes the comparison one of printed digits and needs no
// tolerance.
struct worked_row {
    tracking code;
    float latitude, day, time, slope, azimuth;
    const char* declination;
    int day_length;
    const char *incidence, *zenith, *rb;
};

TEST(Geometry, WorkedResultsComeOutAtTheirShownPrecision)
{
    // rb is the cosine of the incidence angle over that of the zenith angle: in the first row
    // 0.817 / 0.491 = 1.66. In the last row, at 22 hours, the sun is below the horizon; both
    // cosines are negative, so the ratio is still positive, 0.94, and the set is still accepted.
    const worked_row rows[] = {
        {tracking::fix, 43, 44, 10.5f, 45, 15, "-13.9", 10, "35.2", "60.6", "1.66"},
        {tracking::fix, 40, 172, 12, 30, 0, "23.4", 14, "13.4", "16.6", "1.01"},
        {tracking::ns, 40, 172, 9, 0, 0, "23.4", 14, "6.4", "41.2", "1.32"},
        {tracking::ew, 40, 172, 9, 0, 0, "23.4", 14, "40.4", "41.2", "1.01"},
        {tracking::fix, 32, 172, 14.5f, 30, -15, "23.4", 14, "48.1", "34.1", "0.81"},
        {tracking::ew, -34, 355, 15, 0, 0, "-23.4", 14, "40.4", "40.5", "1.00"},
        {tracking::fix, 43, 44, 22, 45, 15, "-13.9", 10, "137.2", "141.2", "0.94"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "latitude " << row.latitude << " day " << row.day << " time " << row.time);
        auto r = solar::compute(
            inputs(row.code, row.latitude, row.day, row.time, row.slope, row.azimuth));
        EXPECT_TRUE(r.accepted);
        EXPECT_EQ(shown_degrees(r.declination, r), row.declination);
        EXPECT_EQ(r.day_length, row.day_length);
        EXPECT_EQ(shown_degrees(r.incidence_angle, r), row.incidence);
        EXPECT_EQ(shown_degrees(r.zenith_angle, r), row.zenith);
        EXPECT_EQ(shown(r.rb_ratio, 2), row.rb);
    }
}

TEST(Geometry, StoredConstantsAndIntermediates)
{
    auto r = solar::compute(inputs(tracking::ns, 40, 172, 9));
    // pi_value / 180 rounded to single: just below pi / 180.
    EXPECT_EQ(r.deg_to_rad, 0.0174532924f);
    EXPECT_LT(double{r.deg_to_rad}, std::numbers::pi / 180);
    // The hour angle is 15 degrees for each hour from noon, negative in the morning: (9 - 12) * 15
    // = -45.
    EXPECT_EQ(r.hour_angle, -45.0f);
    // The product is formed in double and rounded to single once, when it is stored.
    EXPECT_EQ(r.latitude_rad, static_cast<float>(40.0 * double{r.deg_to_rad}));
}

TEST(Geometry, DayLengthIsTruncatedSunsetHours)
{
    auto equator = solar::compute(inputs(tracking::ns, 0, 100, 12));
    // The stored deg_to_rad is below pi/180, so the unrounded angle is a hair above
    // 90 degrees and the day does not truncate to 11 hours.
    EXPECT_EQ(equator.sunset_hour_angle, 90.0f);
    EXPECT_EQ(equator.day_length, 12);

    auto summer = solar::compute(inputs(tracking::ns, 40, 172, 12));
    EXPECT_NEAR(summer.sunset_hour_angle, 111.0f, 0.5f);
    EXPECT_EQ(summer.day_length, 14); // about 14.8 hours, never rounded up

    // The unrounded angle lies just below 105 degrees; only its stored value is 105.
    auto edge = solar::compute(inputs(tracking::ns, 32.9717522f, 150, 12));
    // The stored 105 would give 2 * 105 / 15 = 14 hours. The expected 13 shows that the day length
    // must be taken from the angle before it is rounded to single.
    EXPECT_EQ(edge.sunset_hour_angle, 105.0f);
    EXPECT_EQ(edge.day_length, 13);
}

TEST(Geometry, PolarDayAndNightHave24And0Hours)
{
    // At latitude 70 in midsummer the cosine of the sunset angle comes to about -1.19, which
    // intrinsic_acos refuses. The result must be a full day of 2 * 180 / 15 = 24 hours and no
    // error.
    auto polar_day = solar::compute(inputs(tracking::ns, 70, 172, 12));
    EXPECT_EQ(polar_day.day_length, 24);
    EXPECT_NEAR(polar_day.sunset_hour_angle, 180.0f, 1e-4f);

    // At the pole the tangent of the latitude is enormous but finite, because 90 degrees in
    // radians is rounded; the day must still come out as 24 hours.
    auto pole = solar::compute(inputs(tracking::fix, 90, 172, 12, 30, 0));
    EXPECT_EQ(pole.day_length, 24);

    // The southern winter gives the opposite case, about +1.19: a sunset angle of zero and no
    // daylight, yet the input set is accepted.
    auto polar_night = solar::compute(inputs(tracking::ew, -70, 172, 12));
    EXPECT_EQ(polar_night.day_length, 0);
    EXPECT_EQ(polar_night.sunset_hour_angle, 0.0f);
    EXPECT_TRUE(polar_night.accepted);
}

TEST(Geometry, DisplayedSurfaceAnglesDifferFromTheTypedOnesInTheLastPlace)
{
    auto r = solar::compute(inputs(tracking::fix, 43, 44, 10.5f, 30, 15));
    // Going to radians and back in single precision moves 30 one step down and 15 one step up,
    // while 45 returns exactly. Showing the typed values instead would change these last digits.
    EXPECT_EQ(solar::display_degrees(r.slope, r.deg_to_rad), std::nextafter(30.0f, 0.0f));
    EXPECT_EQ(solar::display_degrees(r.surface_azimuth, r.deg_to_rad),
              std::nextafter(15.0f, 100.0f));

    auto exact = solar::compute(inputs(tracking::fix, 43, 44, 10.5f, 45, 45));
    EXPECT_EQ(solar::display_degrees(exact.slope, exact.deg_to_rad), 45.0f);
}

TEST(Geometry, TrackingPlanesStayBetween0And90Degrees)
{
    // Steps of 0.5 and 7 are exact in binary, so both loops reach their end values, 89 and 365.
    // The sweep takes in polar nights, when the sun is below the horizon.
    for (float latitude = -89.0f; latitude <= 89.0f; latitude += 0.5f) {
        for (float day = 1.0f; day <= 365.0f; day += 7.0f) {
            for (float time : {6.0f, 12.0f, 15.5f}) {
                for (tracking code : {tracking::ns, tracking::ew}) {
                    auto r = solar::compute(inputs(code, latitude, day, time));
                    // ASSERT ends the test at the first bad combination; EXPECT could repeat the
                    // same failure over more than a hundred thousand checks.
                    ASSERT_GE(r.incidence_angle, 0.0f);
                    ASSERT_LE(solar::display_degrees(r.incidence_angle, r.deg_to_rad), 90.0f);
                }
            }
        }
    }
}

TEST(Geometry, AnOverheadSunIsNotStoppedByCosinesRoundedPast1)
{
    // At noon the latitude's radian value meets the declination; the rounded
    // cosines of the incidence and zenith angles come out just above 1.
    for (tracking code : {tracking::ns, tracking::ew, tracking::fix}) {
        // Arccosine is defined only up to 1, and intrinsic_acos raises a DOMAIN error one step
        // above it. Such a cosine must therefore give an angle of practically zero, with rb close
        // to 1.
        auto r = solar::compute(inputs(code, -22.9305458f, 2, 12));
        EXPECT_LT(r.incidence_angle, 1e-6f);
        EXPECT_LT(r.zenith_angle, 1e-6f);
        EXPECT_NEAR(r.rb_ratio, 1.0f, 1e-6f);
    }
}

TEST(Geometry, AFixedSurfaceFacingAwayGetsANegativeRb)
{
    // An azimuth of 0 faces south, so 180 turns this vertical surface north, away from the noon
    // sun. The incidence angle is about 107 degrees and rb about -0.3; it is not raised to zero.
    auto r = solar::compute(inputs(tracking::fix, 40, 172, 12, 90, 180));
    EXPECT_GT(solar::display_degrees(r.incidence_angle, r.deg_to_rad), 90.0f);
    EXPECT_LT(r.rb_ratio, 0.0f);
}

TEST(Geometry, UnknownCodeStopsBeforeTheIncidenceAngle)
{
    auto r = solar::compute(inputs(tracking::unknown, 40, 172, 9));
    // Declination, day length and hour angle do not depend on the code and are filled in before it
    // is judged; the fields after that point keep their zeros.
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.day_length, 14);
    EXPECT_EQ(r.hour_angle, -45.0f);
    EXPECT_EQ(r.incidence_angle, 0.0f);
    EXPECT_EQ(r.zenith_angle, 0.0f);
    EXPECT_EQ(r.rb_ratio, 0.0f);
    // A huge hour angle reaches no trigonometric function.
    EXPECT_NO_THROW(solar::compute(inputs(tracking::unknown, 40, 172, 2e37f)));
}

TEST(Geometry, ClassifyCodeComparesFixedLengthText)
{
    // Short text counts as padded with blanks, so "ns" and its 15-character form are the same
    // code. Case, a leading blank, a tab or a trailing period each make the code unknown.
    const std::pair<const char*, tracking> cases[] = {
        {"ns             ", tracking::ns},
        {"ns", tracking::ns},
        {"ew             ", tracking::ew},
        {"fix            ", tracking::fix},
        {"fix", tracking::fix},
        {"NS             ", tracking::unknown},
        {" ns            ", tracking::unknown},
        {"ns\t            ", tracking::unknown},
        {"fix.           ", tracking::unknown},
        {"n              ", tracking::unknown},
        {"               ", tracking::unknown},
        {"nsew           ", tracking::unknown},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(solar::classify_code(code), expected) << '"' << code << '"';
}

struct absurd_case {
    const char* what;
    solar::input_set input;
    int number;
    const char* message;
};

TEST(Geometry, AbsurdMagnitudesStopWithTheFirstFunctionToSeeThem)
{
    // The values are degrees or hours and must still reach 2^63 as radians: 1e21 degrees is about
    // 1.7e19, whereas 1e20 would be 1.7e18 and pass. The function named in the message shows which
    // step met the value first, so reordering the formulas can change it. A time of 3e37 already
    // fails when the hour angle, 4.5e38, is stored, which happens whatever the code is.
    const absurd_case cases[] = {
        {"day", inputs(tracking::ns, 40, 1e21f, 9), 6205, "sin: TLOSS error"},
        {"latitude", inputs(tracking::ns, 1e21f, 172, 9), 6205, "tan: TLOSS error"},
        {"ns time", inputs(tracking::ns, 40, 172, 1e30f), 6205, "sin: TLOSS error"},
        {"ew time", inputs(tracking::ew, 40, 172, 1e30f), 6205, "sin: TLOSS error"},
        {"fix time", inputs(tracking::fix, 40, 172, 1e30f, 30, 10), 6205, "cos: TLOSS error"},
        {"fix slope", inputs(tracking::fix, 40, 172, 9, 1e21f, 10), 6205, "cos: TLOSS error"},
        {"fix azimuth", inputs(tracking::fix, 40, 172, 9, 30, 1e21f), 6205, "cos: TLOSS error"},
        {"time", inputs(tracking::ns, 40, 172, 3e37f), 6104, "floating-point error: overflow"},
        {"time, unknown code", inputs(tracking::unknown, 40, 172, 3e37f), 6104,
         "floating-point error: overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            solar::compute(c.input);
            // Without this line a computation that wrongly succeeds would pass unnoticed, since
            // the checks stand in the catch block.
            ADD_FAILURE() << "no run-time error raised";
        } catch (const runtime::run_time_error& error) {
            EXPECT_EQ(error.number, c.number);
            EXPECT_EQ(error.kind, runtime::statement_kind::math);
            EXPECT_EQ(error.message, c.message);
        }
    }
}

} // namespace
