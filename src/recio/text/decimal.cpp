// The exact decimal expansion of a single-precision value, by integer arithmetic
// alone. A finite value is m x 2^e with m < 2^24 and -149 <= e <= 104, so it is the
// integer N = m x 2^e (e >= 0), or N = m x 5^-e scaled by 10^e (e < 0): N is below
// 2^128, or below 2^24 x 5^149, at most 112 digits. N is built in groups of nine
// decimal digits, and its first 18 digits are read off the top groups.
#include "recio/text/decimal.hpp"

#include "recio/text/digits.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace recio {

namespace {

constexpr int kept_digits = 18;
constexpr int group_digits = 9;
constexpr std::uint32_t group_base = 1'000'000'000;
constexpr int most_groups = 13; // 117 digits

// The largest factors that keep a group times the factor, plus a carry, below 2^64.
constexpr int two_step = 29;                           // 10^9 x 2^29 < 2^59
constexpr int five_step = 13;                          // 10^9 x 5^13 < 2^61
constexpr std::uint32_t five_to_the_step = 1220703125; // 5^13

struct digit_groups {
    std::uint32_t groups[most_groups] = {}; // least significant first
    int size = 1;
};

void multiply(digit_groups& n, std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (int i = 0; i < n.size; ++i) {
        std::uint64_t product = std::uint64_t{n.groups[i]} * factor + carry;
        n.groups[i] = static_cast<std::uint32_t>(product % group_base);
        carry = product / group_base;
    }
    for (; carry != 0; carry /= group_base)
        n.groups[n.size++] = static_cast<std::uint32_t>(carry % group_base);
}

std::uint32_t power_of_five(int k)
{
    std::uint32_t power = 1;
    for (; k > 0; --k)
        power *= 5;
    return power;
}

} // namespace

// An infinity or NaN by its bits.
special_value special_of_bits(std::uint32_t bits)
{
    std::uint32_t fraction = bits & 0x7FFFFF;
    if (fraction == 0)
        return special_value::infinity;
    if ((fraction & 0x400000) == 0)
        return special_value::signalling_nan;
    if ((bits >> 31) != 0 && fraction == 0x400000)
        return special_value::indefinite;
    return special_value::quiet_nan;
}

decimal_expansion expand_real4(float value)
{
    decimal_expansion result;
    result.special = special_of(value);
    if (result.special != special_value::none)
        return result;
    auto bits = std::bit_cast<std::uint32_t>(value);
    std::uint32_t field = (bits >> 23) & 0xFF;
    std::uint32_t m = bits & 0x7FFFFF;
    int e = -149;
    if (field != 0) {
        m |= 0x800000;
        e = static_cast<int>(field) - 150;
    }
    if (m == 0) {
        result.count = 1;
        result.digits[0] = '0';
        return result;
    }
    result.negative = std::signbit(value);
    int trailing = std::countr_zero(m);
    m >>= trailing;
    e += trailing;

    digit_groups n;
    n.groups[0] = m; // below 2^24, one group
    int scale = 0;   // the value is N x 10^scale
    if (e >= 0) {
        for (; e >= two_step; e -= two_step)
            multiply(n, std::uint32_t{1} << two_step);
        multiply(n, std::uint32_t{1} << e);
    } else {
        scale = e;
        int k = -e;
        for (; k >= five_step; k -= five_step)
            multiply(n, five_to_the_step);
        multiply(n, power_of_five(k));
    }

    // The top group without leading zeros, then the two groups after it: the 18 digits
    // wanted, and more.
    char text[3 * group_digits];
    char* top_end = text + group_digits;
    int after_top = std::min(n.size - 1, 2);
    for (int i = after_top; i > 0; --i)
        put_digits(top_end + i * group_digits, n.groups[n.size - 1 - i], group_digits);
    char* first = put_digits(top_end, n.groups[n.size - 1]);
    char* last = top_end + after_top * group_digits;
    result.exponent = static_cast<int>(top_end - first) + group_digits * (n.size - 1) + scale;
    auto taken = static_cast<int>(std::min<std::ptrdiff_t>(last - first, kept_digits));
    std::memcpy(result.digits, first, static_cast<std::size_t>(taken));
    std::memset(result.digits + taken, '0', static_cast<std::size_t>(kept_digits - taken));

    // The 18th digit rounds the first 17 half up.
    int count = kept_digits;
    if (round_digits(result.digits, count, kept_digits - 1))
        ++result.exponent;
    while (count > 1 && result.digits[count - 1] == '0')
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
