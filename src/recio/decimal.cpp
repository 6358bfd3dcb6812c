/*
 * Turns a float into decimal digits with a power of ten, and shortens such digits to a wanted
 * precision. expand_real4 sets infinities and NaNs aside for special_text, then handles zero, and
 * reduces other values to at most 17 digits. Those digits read as 0.ddd times ten to the exponent.
 * round_digits works on digits alone, so its caller must raise the exponent when it returns true.
 */
#include "recio/decimal.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace recio {

namespace {

// Enough digits to hold the exact expansion of any single-precision value.
constexpr int exact_precision = 120;
constexpr int kept_digits = 18;

// An exponent field of all ones marks infinity or a NaN, and the top fraction bit tells quiet from
// signalling. Only the negative quiet NaN with no other fraction bit, 0xFFC00000, is indefinite;
// 0x7FC00000 is an ordinary quiet NaN.
special_value classify(float value)
{
    auto bits = std::bit_cast<std::uint32_t>(value);
    std::uint32_t exponent = (bits >> 23) & 0xFF;
    std::uint32_t fraction = bits & 0x7FFFFF;
    if (exponent != 0xFF)
        return special_value::none;
    if (fraction == 0)
        return special_value::infinity;
    if ((fraction & 0x400000) == 0)
        return special_value::signalling_nan;
    if ((bits >> 31) != 0 && fraction == 0x400000)
        return special_value::indefinite;
    return special_value::quiet_nan;
}

} // namespace

decimal_expansion expand_real4(float value)
{
    decimal_expansion result;
    result.special = classify(value);
    // Leaves before the sign is read, so both infinities give the same result.
    if (result.special != special_value::none)
        return result;
    // Negative zero compares equal too, so its sign is not recorded.
    if (value == 0.0f) {
        result.count = 1;
        result.digits[0] = '0';
        return result;
    }
    result.negative = std::signbit(value);
    // Widening to double is exact, so the digits are those of the float itself.
    double magnitude = value < 0 ? -static_cast<double>(value) : static_cast<double>(value);

    // d.ddd...e[+-]xx, exact: the digits are truncated below, not rounded.
    char text[exact_precision + 16];
    auto end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                             exact_precision)
                   .ptr;
    char digits[kept_digits];
    int taken = 0;
    const char* p = text;
    for (; p < end && *p != 'e' && taken < kept_digits; ++p)
        if (*p != '.')
            digits[taken++] = *p;
    while (p < end && *p != 'e')
        ++p;
    int power = 0;
    // from_chars accepts a minus sign but not a plus, which is skipped by hand.
    std::from_chars(p + 1 + (p[1] == '+'), end, power);
    // Moves the point before the first digit: 0.1f prints as 1.00000001490116119...e-01, which
    // becomes digits 10000000149011612 with exponent 0.
    result.exponent = power + 1;

    // The 18th digit rounds the first 17 half up.
    int count = kept_digits - 1;
    if (digits[kept_digits - 1] >= '5') {
        int i = count - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        // Every digit was a 9, so the carry leaves a single 1 one place higher.
        if (i < 0) {
            digits[0] = '1';
            count = 1;
            ++result.exponent;
        } else {
            ++digits[i];
        }
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    for (int i = 0; i < count; ++i)
        result.digits[i] = digits[i];
    result.count = count;
    return result;
}

std::string_view special_text(special_value special)
{
    switch (special) {
    case special_value::infinity:
        return "1#INF";
    case special_value::indefinite:
        return "1#IND";
    case special_value::quiet_nan:
        return "1#QNAN";
    case special_value::signalling_nan:
        return "1#SNAN";
    case special_value::none:
        break;
    }
    return {};
}

// Rounds half up, looking only at the first dropped digit. With precision 2, "1249" becomes "12"
// and returns false; "996" carries out of the front, becomes "1" with count 1 and returns true.
// precision must not be negative; at 0, a first digit of 5 or more also gives "1" and true.
bool round_digits(char* digits, int& count, int precision)
{
    if (count <= precision)
        return false;
    bool up = digits[precision] >= '5';
    count = precision;
    if (!up)
        return false;
    int i = precision - 1;
    while (i >= 0 && digits[i] == '9')
        digits[i--] = '0';
    if (i >= 0) {
        ++digits[i];
        return false;
    }
    digits[0] = '1';
    count = 1;
    return true;
}

} // namespace recio
