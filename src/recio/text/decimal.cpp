#include "recio/text/decimal.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace recio {

namespace {

// Enough digits to hold the exact expansion of any single-precision value.
constexpr int exact_precision = 120;
constexpr int kept_digits = 18;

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

// The first 18 digits of the exact expansion of `magnitude` (zeros past its end),
// and X. A value m x 2^e whose integer part fits 64 bits and whose fraction has at
// most 60 bits is expanded exactly with integer arithmetic: the integer part's
// digits, then one digit per multiplication of the fraction by ten. That covers
// every value from about 1e-11 to 1.8e19; the rest go through the text below.
constexpr int max_fraction_bits = 60;
constexpr int pair_fraction_bits = 57; // 100 x 2^57 stays below 2^64

bool integer_path(float magnitude, char (&digits)[kept_digits], int& exponent)
{
    auto bits = std::bit_cast<std::uint32_t>(magnitude);
    std::uint32_t field = bits >> 23;
    std::uint64_t m = bits & 0x7FFFFF;
    int e = -149;
    if (field != 0) {
        m |= 0x800000;
        e = static_cast<int>(field) - 150;
    }
    if (m == 0)
        return false;
    int trailing = std::countr_zero(m);
    m >>= trailing;
    e += trailing;
    if (e >= 0 && e > std::countl_zero(m))
        return false;
    int fraction_bits = e < 0 ? -e : 0;
    if (fraction_bits > max_fraction_bits)
        return false;

    std::uint64_t whole = e >= 0 ? m << e : m >> fraction_bits;
    std::uint64_t mask = fraction_bits == 0 ? 0 : (std::uint64_t{1} << fraction_bits) - 1;
    std::uint64_t fraction = m & mask;
    int count = 0;
    exponent = 0;
    if (whole != 0) {
        char text[20];
        int length = static_cast<int>(std::to_chars(text, text + 20, whole).ptr - text);
        exponent = length;
        for (; count < kept_digits && count < length; ++count)
            digits[count] = text[count];
    }
    // Two digits per step while the fraction times 100 fits 64 bits, then one.
    if (fraction_bits <= pair_fraction_bits) {
        while (count < kept_digits - 1 && fraction != 0) {
            fraction *= 100;
            auto pair = static_cast<unsigned>(fraction >> fraction_bits);
            fraction &= mask;
            char high = static_cast<char>('0' + pair / 10);
            char low = static_cast<char>('0' + pair % 10);
            if (count == 0 && high == '0') {
                --exponent; // a leading zero of a value below 1
                if (low == '0') {
                    --exponent;
                    continue;
                }
            } else {
                digits[count++] = high;
            }
            digits[count++] = low;
        }
    }
    while (count < kept_digits && fraction != 0) {
        fraction *= 10;
        auto digit = static_cast<char>('0' + (fraction >> fraction_bits));
        fraction &= mask;
        if (count == 0 && digit == '0')
            --exponent;
        else
            digits[count++] = digit;
    }
    for (; count < kept_digits; ++count)
        digits[count] = '0';
    return true;
}

// The rest: the exact expansion as text, d.ddd...e[+-]xx.
void text_path(float magnitude, char (&digits)[kept_digits], int& exponent)
{
    char text[exact_precision + 16];
    auto end = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                             std::chars_format::scientific, exact_precision)
                   .ptr;
    int taken = 0;
    const char* p = text;
    for (; p < end && *p != 'e' && taken < kept_digits; ++p)
        if (*p != '.')
            digits[taken++] = *p;
    while (p < end && *p != 'e')
        ++p;
    int power = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, power);
    exponent = power + 1;
}

} // namespace

decimal_expansion expand_real4(float value)
{
    decimal_expansion result;
    result.special = classify(value);
    if (result.special != special_value::none)
        return result;
    if (value == 0.0f) {
        result.count = 1;
        result.digits[0] = '0';
        return result;
    }
    result.negative = std::signbit(value);
    float magnitude = std::fabs(value);
    char(&digits)[kept_digits] = result.digits;
    if (!integer_path(magnitude, digits, result.exponent))
        text_path(magnitude, digits, result.exponent);

    // The 18th digit rounds the first 17 half up.
    int count = kept_digits;
    if (round_digits(digits, count, kept_digits - 1))
        ++result.exponent;
    while (count > 1 && digits[count - 1] == '0')
        --count;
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
