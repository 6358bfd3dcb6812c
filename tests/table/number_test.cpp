// Numbers as solar-table reads them: only the ordinary decimal forms, each turned
// into the very value the dialogue stores for the same typed text.
#include "table/values/number.hpp"

#include "typed.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

namespace {

// Checks table::read_number, read_bounded and is_whole on typed texts. A reading carries a value
// and a fault, and an empty fault means that the text was accepted. Accepted values are held
// against typed, the conversion of the dialogue, while refusals are compared by their whole
// message. read_bounded adds its range check to a reading that succeeded.
TEST(Number, OrdinaryFormsConvertAsTheDialogueConvertsThem)
{
    // 1e-40 is a float subnormal and 1e-50 lies below the smallest one, so tiny values must be
    // accepted too; 3.4028234e38 rounds to the largest float.
    const char* texts[] = {"43",    "-12.5", "+5",           "45.",
                           ".5",    "1e2",   "1E-2",         "-0",
                           "0.1",   "6.1",   "1e-50",        "1e-40",
                           "00043", "43.00", "3.4028234e38", "0.1000000000000000000000000001"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        table::number_reading reading = table::read_number(text);
        EXPECT_EQ(reading.fault, "");
        // Bits are compared because == takes -0 and 0 for equal.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(reading.value),
                  std::bit_cast<std::uint32_t>(typed(text)));
    }
    EXPECT_TRUE(std::signbit(table::read_number("-0").value));
}

TEST(Number, EverythingElseIsRefusedWithTheTextQuoted)
{
    struct refused {
        const char* text;
        const char* fault;
    };
    // 3.4028235e38 is just above the largest float, about 3.40282347e38, and is refused although
    // rounding to nearest would land on it. 1e400 is too large even for a double, hence the other
    // message.
    const refused cases[] = {
        // The dialogue's free forms are not ordinary decimal forms.
        {"1d2", "'1d2' is not a number"},
        {"1.5+3", "'1.5+3' is not a number"},
        {"10-5", "'10-5' is not a number"},
        {" 43", "' 43' is not a number"},
        {"43 ", "'43 ' is not a number"},
        {"", "'' is not a number"},
        {".", "'.' is not a number"},
        {"-", "'-' is not a number"},
        {"1e", "'1e' is not a number"},
        {"1e+", "'1e+' is not a number"},
        {"e5", "'e5' is not a number"},
        {"1.2.3", "'1.2.3' is not a number"},
        {"0x10", "'0x10' is not a number"},
        {"nan", "'nan' is not a number"},
        {"1,5", "'1,5' is not a number"},
        // Ordinary forms that the conversion itself refuses.
        {"1e39", "'1e39': real value beyond single-precision range"},
        {"3.4028235e38", "'3.4028235e38': real value beyond single-precision range"},
        {"1e400", "'1e400': real value beyond double-precision range"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table::read_number(c.text).fault, c.fault) << c.text;
}

TEST(Number, BoundsAreCheckedOnTheConvertedValue)
{
    EXPECT_EQ(table::read_bounded("90", table::latitude_bounds).fault, "");
    EXPECT_EQ(table::read_bounded("-90", table::latitude_bounds).fault, "");
    // Rounds to 90 in single precision, so it is within.
    EXPECT_EQ(table::read_bounded("90.000001", table::latitude_bounds).fault, "");
    // Floats near 90 are about 0.0000076 apart, so 90.000001 falls back to 90 while 90.0001 does
    // not.
    EXPECT_EQ(table::read_bounded("90.0001", table::latitude_bounds).fault,
              "'90.0001' is out of range (-90 to 90)");
    EXPECT_EQ(table::read_bounded("0.5", table::day_bounds).fault,
              "'0.5' is out of range (1 to 366)");
    // -0 equals 0 in a comparison, so it meets the lower bound.
    EXPECT_EQ(table::read_bounded("-0", table::time_bounds).fault, "");
    EXPECT_EQ(table::read_bounded("24.5", table::time_bounds).fault,
              "'24.5' is out of range (0 to 24)");
    EXPECT_EQ(table::read_bounded("x", table::tilt_bounds).fault, "'x' is not a number");
}

TEST(Number, AWholeNumberHasNoDigitBelowTheUnitsPlace)
{
    struct whole {
        const char* text;
        bool is_whole;
    };
    // The exponent counts: 20e-1 is 2, 25e-1 is 2.5.
    const whole cases[] = {{"2", true},      {"2.0", true},   {"2.", true},   {"20e-1", true},
                           {"1e3", true},    {"-0", true},    {"2.5", false}, {"0.1", false},
                           {"25e-1", false}, {"1e-30", false}};
    for (const whole& c : cases)
        EXPECT_EQ(table::is_whole(c.text), c.is_whole) << c.text;
}

} // namespace
