// Value texts of input: a real, and the repeat count in front of an asterisk.
#include "recio/text/convert.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace recio {

namespace {

constexpr int most_significant_digits = 24;
// The largest single-precision value plus one double-precision unit in the last place.
constexpr double single_limit = 3.402823466385289e38;
// Far enough out that every such exponent overflows or underflows a double.
constexpr long long exponent_bound = 100000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }

// The value text as a decimal number: 0.digits x 10^point_exponent, times 10^exponent.
struct real_parts {
    bool negative = false;
    char digits[most_significant_digits] = {}; // the first significant digits only
    int digit_count = 0;
    long long point_exponent = 0;
    bool has_point = false;
    bool has_exponent = false;
    long long exponent = 0; // held within a bound beyond which nothing changes
};

// A run of mantissa digits from `i`, in front of the point or after it; returns the
// index after the run. Leading zeros are not significant; digits past the first 24
// only scale the value before the point and are dropped after it.
std::size_t take_digits(std::string_view text, std::size_t i, bool after_point, real_parts& parts)
{
    for (; i < text.size() && is_digit(text[i]); ++i) {
        char c = text[i];
        if (c == '0' && parts.digit_count == 0) {
            if (after_point)
                --parts.point_exponent;
            continue;
        }
        if (!after_point)
            ++parts.point_exponent;
        if (parts.digit_count < most_significant_digits)
            parts.digits[parts.digit_count++] = c;
    }
    return i;
}

// Mantissa: digits with at most one point, at least one digit. Returns the index after
// the mantissa, or 0 when it has no digit.
std::size_t parse_mantissa(std::string_view text, std::size_t i, real_parts& parts)
{
    std::size_t start = i;
    i = take_digits(text, i, false, parts);
    std::size_t digits = i - start;
    if (i < text.size() && text[i] == '.') {
        parts.has_point = true;
        std::size_t after = i + 1;
        i = take_digits(text, after, true, parts);
        digits += i - after;
    }
    return digits > 0 ? i : 0;
}

// Exponent: E, e, D or d with an optional sign, or a sign alone; at least one digit.
bool parse_exponent(std::string_view text, std::size_t i, real_parts& parts)
{
    char letter = text[i];
    if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd')
        ++i;
    else if (!is_sign(letter))
        return false;
    bool negative = false;
    if (i < text.size() && is_sign(text[i]))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    long long exponent = 0;
    for (; i < text.size(); ++i) {
        if (!is_digit(text[i]))
            return false;
        exponent = std::min(exponent * 10 + (text[i] - '0'), exponent_bound);
    }
    parts.has_exponent = true;
    parts.exponent = negative ? -exponent : exponent;
    return true;
}

bool parse_real(std::string_view text, real_parts& parts)
{
    std::size_t i = 0;
    if (i < text.size() && is_sign(text[i]))
        parts.negative = text[i++] == '-';
    i = parse_mantissa(text, i, parts);
    if (i == 0)
        return false;
    return i == text.size() || parse_exponent(text, i, parts);
}

int digit_value(char c)
{
    if (is_digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 36;
}

constexpr int exact_digits = 15; // 10^15 < 2^53
constexpr int exact_power = 22;  // 10^22 = 2^22 x 5^22, and 5^22 < 2^53
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Both operands exact: the one rounding of the multiplication or division is that of
// the decimal value. False when they are not.
bool exact_quotient(std::string_view digits, long long exponent, double& value)
{
    long long power = exponent - static_cast<long long>(digits.size());
    if (digits.size() > exact_digits || power < -exact_power || power > exact_power)
        return false;
    std::uint64_t whole = 0;
    for (char c : digits)
        whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    auto m = static_cast<double>(whole);
    value = power < 0 ? m / exact_powers_of_ten[-power] : m * exact_powers_of_ten[power];
    return true;
}

// The text 0.De<exponent>, rounded by from_chars.
bool parsed_double(std::string_view digits, long long exponent, double& value)
{
    exponent = std::clamp(exponent, -exponent_bound, exponent_bound);
    char text[8 + most_significant_digits + 24];
    char* end = text;
    *end++ = '0';
    *end++ = '.';
    std::size_t count = std::min<std::size_t>(digits.size(), most_significant_digits);
    std::memcpy(end, digits.data(), count);
    end += count;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, exponent).ptr;
    value = 0;
    if (std::from_chars(text, end, value).ec == std::errc::result_out_of_range) {
        // from_chars says the same for both ends: below 1 it can only be underflow.
        value = 0;
        return exponent <= 0;
    }
    return true;
}

} // namespace

bool decimal_to_double(std::string_view digits, long long exponent, double& value)
{
    return exact_quotient(digits, exponent, value) || parsed_double(digits, exponent, value);
}

int repeat_count_from_text(std::string_view text, std::int32_t& count)
{
    if (text == "-2147483648") {
        count = INT32_MIN;
        return 0;
    }
    // Read left to right; the first fault found is the one reported.
    bool signed_text = false;
    bool negative = false;
    bool radix = false;
    bool any_digit = false;
    long long base = 10;
    long long limit = INT32_MAX;
    long long value = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 0 && is_sign(c)) {
            signed_text = true;
            negative = c == '-';
            continue;
        }
        if (c == '#') {
            if (radix)
                return 6302;
            if (signed_text)
                return 6101; // a sign belongs to a decimal count only
            base = any_digit ? value : 16;
            if (base < 2 || base > 36)
                return 6303;
            radix = true;
            any_digit = false;
            limit = UINT32_MAX;
            value = 0;
            continue;
        }
        int digit = digit_value(c);
        if (digit >= base)
            return 6101;
        value = value * base + digit;
        any_digit = true;
        if (value > limit)
            return 6100;
    }
    if (signed_text && !any_digit)
        return 6101;
    if (radix)
        count = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    else
        count = static_cast<std::int32_t>(negative ? -value : value);
    return 0;
}

namespace {

// The digits from `first` to `end` (a point among them skipped) as an integer below
// 10^15; false when they make a larger one.
bool exact_whole(const char* first, const char* end, std::uint64_t& whole)
{
    constexpr std::uint64_t most_exact_whole = 999999999999999;
    whole = 0;
    for (const char* p = first; p != end; ++p) {
        if (*p == '.')
            continue;
        whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
        if (whole > most_exact_whole)
            return false;
    }
    return true;
}

} // namespace

// A real of at most 15 significant digits and no exponent, the way people type one,
// read in one pass: its digits as one integer and the power of ten that scales it, the
// very operands exact_quotient forms from the digits the general parse keeps. Anything
// else (an exponent, more digits, a power beyond 10^22, no digit at all, a stray
// character) is left to the general parse.
bool short_real_from_text(std::string_view text, float& value, int implied_digits, int scale_factor)
{
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p != end && is_sign(*p))
        negative = *p++ == '-';
    const char* first = p;
    const char* point = nullptr;
    std::uint64_t whole = 0;
    for (; p != end; ++p) {
        auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
        if (digit <= 9)
            whole = whole * 10 + digit; // may wrap: see below
        else if (*p == '.' && point == nullptr)
            point = p;
        else
            return false;
    }
    // Fifteen digits make an integer below 10^15; more may still, after leading zeros.
    long long digit_count = (end - first) - (point != nullptr ? 1 : 0);
    if (digit_count == 0 || (digit_count > exact_digits && !exact_whole(first, end, whole)))
        return false;
    // Only digits follow the point.
    long long after_point = point != nullptr ? end - point - 1 : 0;
    long long power = -after_point - scale_factor;
    if (point == nullptr)
        power -= implied_digits;
    double magnitude = 0;
    if (whole != 0) {
        if (power < -exact_power || power > exact_power)
            return false;
        auto m = static_cast<double>(whole);
        magnitude = power < 0 ? m / exact_powers_of_ten[-power] : m * exact_powers_of_ten[power];
    }
    value = static_cast<float>(negative ? -magnitude : magnitude);
    return true;
}

int real_from_text(std::string_view text, float& value, int implied_digits, int scale_factor)
{
    if (short_real_from_text(text, value, implied_digits, scale_factor))
        return 0;
    return parsed_real_from_text(text, value, implied_digits, scale_factor);
}

// Out of line, so that the short way saves no registers for it.
[[gnu::noinline]] int parsed_real_from_text(std::string_view text, float& value, int implied_digits,
                                            int scale_factor)
{
    real_parts parts;
    if (!parse_real(text, parts))
        return 6103;
    double magnitude = 0;
    if (parts.digit_count > 0) {
        long long exponent = parts.point_exponent;
        if (!parts.has_point)
            exponent -= implied_digits;
        exponent += parts.has_exponent ? parts.exponent : -static_cast<long long>(scale_factor);
        std::string_view digits(parts.digits, static_cast<std::size_t>(parts.digit_count));
        if (!decimal_to_double(digits, exponent, magnitude))
            return 6102;
    }
    if (magnitude > single_limit)
        return 6104;
    value = static_cast<float>(parts.negative ? -magnitude : magnitude);
    return 0;
}

} // namespace recio
