// Value texts of input as values: the text of a real, and a repeat count. Each
// returns 0, or the number of the run-time error the text deserves, which the
// statement that read it raises.
#pragma once

#include <cstdint>
#include <string_view>

namespace recio {

// A value text as a single-precision real: the decimal value of its first 24
// significant digits rounded to the nearest double, then to single precision. F6103
// when it is no real, F6102 beyond the double range, F6104 beyond the single range.
// Formatted input passes the digits of an implied decimal point and its scale factor;
// list-directed input has neither.
int real_from_text(std::string_view text, float& value, int implied_digits = 0,
                   int scale_factor = 0);

// The repeat count written in front of an asterisk: a 32-bit integer, or the radix
// form b#digits (F6100, F6101, F6302, F6303). An empty text gives 0.
int repeat_count_from_text(std::string_view text, std::int32_t& count);

} // namespace recio
