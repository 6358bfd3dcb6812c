// Numbers of the command line and of CSV fields: the ordinary decimal forms only,
// each converted exactly as the dialogue converts a typed number.
#pragma once

#include <string>
#include <string_view>

namespace table {

struct number_reading {
    float value = 0.0f;
    std::string fault; // empty, or why the text is refused ("'1x' is not a number")
};

number_reading read_number(std::string_view text);

// The closed interval a quantity must lie in.
struct bounds {
    float low;
    float high;
};

inline constexpr bounds latitude_bounds{-90.0f, 90.0f};
inline constexpr bounds day_bounds{1.0f, 366.0f};
inline constexpr bounds time_bounds{0.0f, 24.0f};
inline constexpr bounds tilt_bounds{0.0f, 180.0f};
inline constexpr bounds azimuth_bounds{-180.0f, 180.0f};

// A number that must lie within `limits`: the reading's fault, or one for a value
// out of range ("'95' is out of range (-90 to 90)").
number_reading read_bounded(std::string_view text, bounds limits);

// "'text'" as a message quotes a field or an option's value.
std::string quoted(std::string_view text);

} // namespace table
