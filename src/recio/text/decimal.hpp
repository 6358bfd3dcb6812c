// The decimal expansion of a single-precision real: value = 0.D x 10^X.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

namespace recio {

enum class special_value { none, infinity, indefinite, quiet_nan, signalling_nan };

struct decimal_expansion {
    bool negative = false; // never set for zero
    special_value special = special_value::none;
    int count = 0;    // digits in `digits`, 1 to 17; zero is "0"
    int exponent = 0; // X
    char digits[18] = {};
};

// The special value of bits whose exponent field is all ones.
special_value special_of_bits(std::uint32_t bits);

// Which special value the bits of `value` are; none for a finite value.
inline special_value special_of(float value)
{
    auto bits = std::bit_cast<std::uint32_t>(value);
    if ((bits & 0x7F80'0000) != 0x7F80'0000)
        return special_value::none;
    return special_of_bits(bits);
}

// 18 digits by truncation, the 18th rounding the first 17 half up, trailing zeros dropped.
decimal_expansion expand_real4(float value);

// "1#INF", "1#IND", "1#QNAN", "1#SNAN"; empty for a finite value.
std::string_view special_text(special_value special);

// The one digit rounding of real editing, the expansion's own included.
// Rounds `digits` half up to `precision` digits (the digit after them decides),
// carrying through nines; `count` becomes at most `precision`. Returns true when the
// carry ran out of the first digit: the digits are then "1" (count 1), and the caller
// raises the exponent. Positions past `count` read as zeros.
bool round_digits(char* digits, int& count, int precision);

} // namespace recio
