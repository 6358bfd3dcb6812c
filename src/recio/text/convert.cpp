// Value texts of input: a real, and the repeat count in front of an asterisk.
#include "recio/text/convert.hpp"

#include "recio/text/digits.hpp"
#include "runtime/characters.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace recio {

namespace {

using runtime::is_digit;

// The significant digits that take part in a value; the rest only scale it.
constexpr int most_significant_digits = 24;
// The largest single-precision value plus one double-precision unit in the last place.
constexpr double single_limit = 3.402823466385289e38;
// Far enough out that every such exponent overflows or underflows a double.
constexpr long long exponent_bound = 100000;

bool is_sign(char c) { return c == '+' || c == '-'; }

// 19 digits make an integer below 2^64; one below 10^15 is exact in a double, and so
// is a power of ten up to 10^22 = 2^22 x 5^22 (5^22 < 2^53).
constexpr long long whole_digits = 19;
constexpr std::uint64_t exact_whole_limit = 1'000'000'000'000'000;
constexpr int exact_power = 22;
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The exponent from `p` to the end of the text: E, e, D or d with an optional sign, or
// a sign alone, then at least one digit; held within a bound beyond which nothing
// changes. False when the rest of the text is no exponent.
bool read_exponent(const char* p, const char* end, long long& exponent)
{
    if (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')
        ++p;
    else if (!is_sign(*p))
        return false;
    bool negative = false;
    if (p != end && is_sign(*p))
        negative = *p++ == '-';
    if (p == end)
        return false;
    long long value = 0;
    for (; p != end; ++p) {
        if (!is_digit(*p))
            return false;
        value = std::min(value * 10 + (*p - '0'), exponent_bound);
    }
    exponent = negative ? -value : value;
    return true;
}

// The mantissa digits from `first` to `end` (a point among them) times 10^power, as
// std::from_chars rounds the text 0.D x 10^(count + power) of its first 24 significant
// digits D, count being all of them; false beyond the double range.
bool parsed_double(const char* first, const char* end, long long power, double& value)
{
    char text[8 + most_significant_digits + 24] = {'0', '.'};
    char* out = text + 2;
    long long significant = 0;
    for (const char* p = first; p != end; ++p) {
        if (*p == '.' || (*p == '0' && significant == 0))
            continue; // leading zeros are not significant
        if (significant++ < most_significant_digits)
            *out++ = *p;
    }
    value = 0;
    if (significant == 0)
        return true;
    *out++ = 'e';
    long long exponent = std::clamp(significant + power, -exponent_bound, exponent_bound);
    if (exponent < 0)
        *out++ = '-';
    char digits[8];
    char* start = put_digits(digits + sizeof digits,
                             static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent));
    out = std::copy(start, digits + sizeof digits, out);
    if (std::from_chars(text, out, value).ec == std::errc::result_out_of_range) {
        // from_chars says the same for both ends: below 1 it can only be underflow.
        value = 0;
        return exponent <= 0;
    }
    return true;
}

} // namespace

// One pass over the text: the sign, the mantissa's digits as one integer with the
// place of the point, then the exponent. A mantissa of at most 19 digits whose integer
// is below 10^15, scaled within 10^22, the way people type numbers, is then one exact
// multiplication or division, whose one rounding is that of the decimal value; any
// other goes through std::from_chars, which rounds the same value correctly too.
int real_from_text(std::string_view text, float& value, int implied_digits, int scale_factor)
{
    const char* p = text.data();
    const char* end = p + text.size();
    bool negative = false;
    if (p != end && is_sign(*p))
        negative = *p++ == '-';
    const char* mantissa = p;
    const char* point = nullptr;
    std::uint64_t whole = 0;
    for (; p != end; ++p) {
        auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
        if (digit <= 9)
            whole = whole * 10 + digit; // wraps past 19 digits, and is then not used
        else if (*p == '.' && point == nullptr)
            point = p;
        else
            break;
    }
    const char* mantissa_end = p;
    long long digits = (mantissa_end - mantissa) - (point != nullptr ? 1 : 0);
    if (digits == 0)
        return 6103;
    long long power = point != nullptr ? -(mantissa_end - point - 1) : -implied_digits;
    long long exponent = -scale_factor; // a text without an exponent has the scale factor's
    if (p != end && !read_exponent(p, end, exponent))
        return 6103;
    power += exponent;
    bool exact_whole = digits <= whole_digits && whole < exact_whole_limit;
    if (exact_whole && whole != 0 && power >= -exact_power && power <= exact_power) {
        // Below 10^37, within the single range.
        auto m = static_cast<double>(whole);
        double magnitude =
            power < 0 ? m / exact_powers_of_ten[-power] : m * exact_powers_of_ten[power];
        value = static_cast<float>(negative ? -magnitude : magnitude);
        return 0;
    }
    double magnitude = 0;
    if (!(exact_whole && whole == 0) && !parsed_double(mantissa, mantissa_end, power, magnitude))
        return 6102;
    if (magnitude > single_limit)
        return 6104;
    value = static_cast<float>(negative ? -magnitude : magnitude);
    return 0;
}

namespace {

int digit_value(char c)
{
    if (runtime::is_digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 36;
}

} // namespace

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

} // namespace recio
