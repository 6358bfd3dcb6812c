// The value the dialogue stores for a typed number text: the oracle of the tests.
#pragma once

#include "recio/text/convert.hpp"

#include <gtest/gtest.h>

#include <string_view>

inline float typed(std::string_view text)
{
    float value = 0.0f;
    EXPECT_EQ(recio::real_from_text(text, value), 0) << text;
    return value;
}
