// Value texts of input as values: the text of a real, and a repeat count. Each
// returns 0, or the number of the run-time error the text deserves, which the
// statement that read it raises.
#pragma once

#include <cstdint>
#include <string_view>

namespace recio {

// A value text as a single-precision real: F6103 when it is no real, F6102 beyond the
// double range, F6104 beyond the single range. Formatted input passes the digits of an
// implied decimal point and its scale factor; list-directed input has neither.
int real_from_text(std::string_view text, float& value, int implied_digits = 0,
                   int scale_factor = 0);

// The two ways real_from_text goes, apart for the test that holds them equal. The
// short way takes a plain decimal of at most 15 significant digits whose scale stays
// within 10^22 (true, `value` set) and leaves every other text alone (false); the
// parse takes any text.
bool short_real_from_text(std::string_view text, float& value, int implied_digits,
                          int scale_factor);
int parsed_real_from_text(std::string_view text, float& value, int implied_digits,
                          int scale_factor);

// The double nearest to 0.D x 10^exponent, D being `digits` (decimal digits, the first
// not 0), as std::from_chars rounds it; false beyond the double range. D of at most 15
// digits is an exact integer, and so is a power of ten up to 10^22: their product or
// quotient is then one correctly rounded operation, with no text to parse.
bool decimal_to_double(std::string_view digits, long long exponent, double& value);

// The repeat count written in front of an asterisk: a 32-bit integer, or the radix
// form b#digits (F6100, F6101, F6302, F6303). An empty text gives 0.
int repeat_count_from_text(std::string_view text, std::int32_t& count);

} // namespace recio
