// Exact decimals and the values of a range: FROM + i x STEP worked out in decimal,
// so every value is the number a person would type for it.
#include "table/values/decimal.hpp"

#include "typed.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A text that cannot be read fails the test but still gives a default decimal, because a function
// that returns a value cannot use a fatal assertion.
table::decimal exact(const char* text)
{
    auto value = table::parse_decimal(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(table::decimal{});
}

table::decimal_range range(const char* from, const char* to, const char* step)
{
    return {exact(from), exact(to), exact(step)};
}

// Walks the range as many times as count_values says, so a wrong count shows as missing or extra
// texts. The limit of 1000 keeps a wrong count from running on.
std::vector<std::string> texts(const table::decimal_range& r)
{
    std::vector<std::string> values;
    table::range_walk walk(r);
    for (std::uint64_t i = table::count_values(r, 1000); i > 0; --i, walk.advance())
        values.emplace_back(walk.text());
    return values;
}

TEST(Decimal, PlainTextOfTheExactValue)
{
    struct shown {
        const char* typed;
        const char* text;
    };
    // The exponent is worked into the digits and needless zeros go: 123.456e1 is 1234.56. The sign
    // of -0 is kept.
    const shown cases[] = {
        {"43", "43"},     {"-12.50", "-12.5"}, {"1e2", "100"},  {"1.5E-3", "0.0015"},
        {"0045.", "45"},  {".5", "0.5"},       {"-0", "-0"},    {"0.000", "0"},
        {"12e-1", "1.2"}, {"+7", "7"},         {"0.10e1", "1"}, {"123.456e1", "1234.56"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table::decimal_text(exact(c.typed)), c.text) << c.typed;
    for (const char* bad : {"", " 1", "1 ", "1d2", "1.5+3", "e1", "1e", "..1", "1..", "+-1"})
        EXPECT_FALSE(table::parse_decimal(bad)) << bad;
}

TEST(Decimal, ComparisonIsExact)
{
    // Equality is of value, not of digits or sign: 0.10 equals 0.1, and -0 equals 0.
    EXPECT_EQ(table::compare(exact("0.1"), exact("0.10")), 0);
    EXPECT_EQ(table::compare(exact("-0"), exact("0")), 0);
    EXPECT_EQ(table::compare(exact("1.00000000000000000001"), exact("1")), 1);
    EXPECT_EQ(table::compare(exact("-2"), exact("-1")), -1);
    EXPECT_EQ(table::compare(exact("2e1"), exact("19.999")), 1);
}

TEST(Decimal, ATenthStepGivesTheTypedTenths)
{
    std::vector<std::string> expected = {"0",   "0.1", "0.2", "0.3", "0.4", "0.5",
                                         "0.6", "0.7", "0.8", "0.9", "1"};
    auto r = range("0", "1", "0.1");
    EXPECT_EQ(table::count_values(r, 1000), 11u);
    EXPECT_EQ(texts(r), expected);
    // Each value is what typing its text gives, not 0.1 added up in binary.
    table::range_walk walk(r);
    // Adds 0.1f the usual way beside the exact walk. After ten additions it is slightly above 1,
    // the error that decimal steps avoid.
    float binary = 0.0f;
    bool any_differs = false;
    for (const auto& text : expected) {
        EXPECT_EQ(typed(walk.text()), typed(text));
        any_differs = any_differs || binary != typed(text);
        binary += 0.1f;
        walk.advance();
    }
    // Makes sure that the comparison above means something: if the binary sum matched each time,
    // this test could not tell the two ways apart.
    EXPECT_TRUE(any_differs) << "the binary sum no longer shows the difference";
}

TEST(Decimal, RangesCountAndWalkExactly)
{
    struct case_ {
        const char *from, *to, *step;
        std::vector<std::string> values;
    };
    // With 0, 1 and 0.3 the next value would be 1.2, past TO, so the walk ends at 0.9. A range
    // whose FROM equals TO has one value whatever the step.
    const case_ cases[] = {
        {"6", "7", "0.25", {"6", "6.25", "6.5", "6.75", "7"}},
        // TO off the steps is not reached.
        {"0", "1", "0.3", {"0", "0.3", "0.6", "0.9"}},
        {"1", "1", "5", {"1"}},
        {"-0", "0.2", "0.1", {"-0", "0.1", "0.2"}},
        {"1e1", "1.2e1", "1", {"10", "11", "12"}},
        {"23.9", "24", "0.05", {"23.9", "23.95", "24"}},
        // A step of many digits is added without rounding.
        {"0",
         "0.3",
         "0.1000000000000000000000000001",
         {"0", "0.1000000000000000000000000001", "0.2000000000000000000000000002"}},
        {"0.999999999999999999999999",
         "1.000000000000000000000001",
         "0.000000000000000000000001",
         {"0.999999999999999999999999", "1", "1.000000000000000000000001"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ":" + c.to + ":" + c.step);
        EXPECT_EQ(texts(range(c.from, c.to, c.step)), c.values);
    }
}

TEST(Decimal, CountsBeyondTheLimitAreFoundWithoutWalking)
{
    // A count over the limit is reported as limit + 1, whatever its true size.
    constexpr std::uint64_t limit = 10'000'000;
    // 24 / 0.0000024 is exactly 10,000,000 steps: one value more than the limit.
    EXPECT_EQ(table::count_values(range("0", "24", "0.0000024"), limit), limit + 1);
    // 24 / 0.0000025 is 9,600,000 steps, and FROM itself makes one value more.
    EXPECT_EQ(table::count_values(range("0", "24", "0.0000025"), limit), 9'600'001u);
    // TO falls just short of the last step, which leaves exactly the limit.
    EXPECT_EQ(table::count_values(range("0", "23.9999999", "0.0000024"), limit), limit);
    // About 3.65e62 steps, far more than 64 bits can hold, so the count must be capped and not
    // wrap round.
    EXPECT_EQ(table::count_values(range("1", "366", "1e-60"), limit), limit + 1);
    // The first step already passes TO, so only FROM is left.
    EXPECT_EQ(table::count_values(range("1", "366", "1e38"), limit), 1u);
}

} // namespace
