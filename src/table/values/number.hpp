// Numbers of the command line and of CSV fields: the ordinary decimal forms only,
// each converted exactly as the dialogue converts a typed number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
inline constexpr bounds bearing_bounds{0.0f, 360.0f};
inline constexpr bounds longitude_bounds{-180.0f, 180.0f};
inline constexpr bounds utc_offset_bounds{-12.0f, 14.0f};

// A number that must lie within `limits`: the reading's fault, or one for a value
// out of range ("'95' is out of range (-90 to 90)").
number_reading read_bounded(std::string_view text, bounds limits);

// A surface azimuth: from due south (-180 to 180), or with `north` a compass bearing
// (0 to 360), which is turned into the one from due south exactly in decimal (195 is
// converted as 15 typed).
number_reading read_azimuth(std::string_view text, bool north);

// Hours ahead of UTC (-12 to 14), a whole number of minutes.
number_reading read_utc_offset(std::string_view text);

// Whether a number read_number has taken is a whole number ("2", "2.0", "2e1", not "2.5").
bool is_whole(std::string_view text);

// The double nearest to a number's exact value, for a text read_number has taken.
double exact_double(std::string_view text);

// The pieces of `text` between the separators, empty ones too: one more than the
// separators.
std::vector<std::string_view> split(std::string_view text, char separator);

// `text` without the blanks (spaces and tabs) around it.
std::string_view trimmed(std::string_view text);

// "'text'" as a message quotes a field or an option's value.
std::string quoted(std::string_view text);

} // namespace table
