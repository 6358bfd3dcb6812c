// Whole numbers as digits: the one reading of a digit string, and the fixed-width
// writing that dates and timestamps go through.
#include "table/values/digits.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// Checks the reading and writing of digit strings against expected values: digits_value on a whole
// text, digits_at on a span inside one, and put_fixed_digits for zero-padded output. The two
// readers report failure differently, one with an empty optional and the other with -1.
TEST(Digits, ATextOfOneToNineDigitsAndNothingElseIsRead)
{
    struct reading {
        const char* text;
        std::optional<int> value;
    };
    // 1000000000 would fit an int but has ten digits, so its length alone refuses it. / and : are
    // the ASCII neighbours of 0 and 9.
    const reading cases[] = {
        {"0", 0},
        {"7", 7},
        {"0042", 42},
        {"999999999", 999999999},
        {"", std::nullopt},
        {"1000000000", std::nullopt},
        {"12a", std::nullopt},
        {"+1", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
        {"1.0", std::nullopt},
        {"/", std::nullopt},
        {":", std::nullopt},
    };
    for (const reading& r : cases) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(table::digits_value(r.text), r.value);
    }
}

TEST(Digits, DigitsAtAPlaceNeedTheWholeSpanInTheText)
{
    EXPECT_EQ(table::digits_at("2024-06-21", 5, 2), 6);
    EXPECT_EQ(table::digits_at("2024-06-21", 0, 4), 2024);
    EXPECT_EQ(table::digits_at("2024-06-21", 3, 2), -1); // "4-"
    EXPECT_EQ(table::digits_at("12:3", 3, 2), -1);       // one character left
    EXPECT_EQ(table::digits_at("12", 3, 2), -1);         // past the end
}

TEST(Digits, FixedDigitsFillTheirWidthWithLeadingZeros)
{
    for (int count = 1; count <= 6; ++count) {
        std::uint32_t limit = 1;
        for (int i = 0; i < count; ++i)
            limit *= 10;
        // For a width of 3 these are 0, 1, 9, 100, 503 and 999, so padded and full-width numbers
        // both occur.
        for (std::uint32_t value : {0u, 1u, 9u, limit / 10, limit / 2 + 3, limit - 1}) {
            if (value >= limit)
                continue;
            // Seven marks and the terminator: even at width 6, out[6] still holds a mark to check.
            char out[8] = "#######";
            char* end = table::put_fixed_digits(out, value, count);
            std::string text(out, end);
            ASSERT_EQ(text.size(), static_cast<std::size_t>(count));
            std::string expected = std::to_string(value);
            expected.insert(0, static_cast<std::size_t>(count) - expected.size(), '0');
            EXPECT_EQ(text, expected) << value << " in " << count;
            EXPECT_EQ(out[count], '#'); // nothing beyond the width
        }
    }
}

} // namespace
