// Fixed-length texts compare as if the shorter were blank-filled to the longer.
#include "runtime/fixed_text.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Runs a table of text pairs through the fixed-length comparison, covering either side as the
// longer one, empty texts, and differences in case, leading blanks and trailing characters.
struct comparison {
    std::string_view a;
    std::string_view b;
    bool same;
};

TEST(FixedText, ComparesAsIfBlankFilled)
{
    // Only blanks count as filling: a tab or a NUL after "fix" makes the texts differ. The
    // explicit length 4 keeps that NUL in the view.
    const comparison cases[] = {
        {"fix            ", "fix", true},
        {"fix", "fix            ", true},
        {"fix", "fix", true},
        {"", "", true},
        {"", "   ", true},
        {"y              ", "y", true},
        {"fix            ", "fi", false},
        {"fi             ", "fix", false},
        {" fix           ", "fix", false},
        {"FIX            ", "fix", false},
        {"fix\t           ", "fix", false},
        {"fix           x", "fix", false},
        {"fix", "fix           x", false},
        {"ns", "ew", false},
        {"", "y", false},
        {std::string_view("fix\0", 4), "fix", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(runtime::same_fixed_text(test.a, test.b), test.same)
            << "'" << test.a << "' '" << test.b << "'";
}

} // namespace
