// The tracking codes by name, as the command line, a CSV input and every writer use them.
#include "table/values/codes.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Codes, EachNameReadsBackToItsCodeAndNothingElseIsACode)
{
    for (auto code : {solar::tracking::ns, solar::tracking::ew, solar::tracking::fix})
        EXPECT_EQ(table::code_named(table::code_name(code)), code);
    for (const char* other : {"", "NS", "Fix", " fix", "fix ", "all", "f", "ewx"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(table::code_named(other), solar::tracking::unknown);
    }
    EXPECT_EQ(table::code_name(solar::tracking::unknown), "");
}

} // namespace
