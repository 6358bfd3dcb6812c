// The decimal expansion of a single-precision value by its rule, worked out from the
// exact value as std::to_chars writes it (120 digits hold any float's): the first 18
// digits as a number, 5 added, divided by 10, trailing zeros dropped. An oracle
// independent of the expansion's integer arithmetic and of the editors' rounding.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace support {

struct exact_expansion {
    std::string digits; // 1 to 17, "0" for zero
    int exponent = 0;   // X of 0.D x 10^X
};

inline exact_expansion expansion_by_text(float value)
{
    if (value == 0.0f)
        return {"0", 0};
    char text[200];
    char* end = std::to_chars(text, text + sizeof text, std::fabs(static_cast<double>(value)),
                              std::chars_format::scientific, 120)
                    .ptr;
    std::uint64_t first18 = 0;
    int taken = 0;
    const char* p = text;
    for (; *p != 'e' && taken < 18; ++p) {
        if (*p != '.') {
            first18 = first18 * 10 + static_cast<std::uint64_t>(*p - '0');
            ++taken;
        }
    }
    while (*p != 'e')
        ++p;
    int power = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, power);
    exact_expansion result{std::to_string((first18 + 5) / 10), power + 1};
    if (result.digits.size() == 18) // 99...95 and up carried into an 18th digit
        ++result.exponent;
    result.digits.resize(std::min<std::size_t>(result.digits.size(), 17));
    while (result.digits.size() > 1 && result.digits.back() == '0')
        result.digits.pop_back();
    return result;
}

} // namespace support
