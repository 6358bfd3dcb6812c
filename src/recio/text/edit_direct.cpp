// F and list-directed editing straight from a single-precision value, where a power
// of ten times the value is exact in a double. A float has 24 significant bits and
// 5^12 has 28, so v x 10^q is exact for q <= 12; rounding it half up then rounds the
// exact decimal expansion at the same digit. The 17-digit expansion the general
// editors round instead cannot differ: its rounding could move a digit only within
// about 10^-17 of a tie, and no such product of a float lies that close to one
// without being one (tools/edit-check compares both for every finite value).
#include "recio/text/edit.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace recio {

namespace {

constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                    1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
constexpr std::uint32_t whole_powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr int max_f_decimals = 4;
constexpr double seven_digits = 1e7; // 10^7: the first value with 8 digits in front

// An exact, non-negative product below 10^7, rounded half up.
std::uint32_t rounded_half_up(double scaled)
{
    auto whole = static_cast<std::uint32_t>(scaled);
    return whole + (scaled - whole >= 0.5 ? 1 : 0); // the difference is exact
}

constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324"
                               "25262728293031323334353637383940414243444546474849"
                               "50515253545556575859606162636465666768697071727374"
                               "75767778798081828384858687888990919293949596979899";

// Up to 16 bytes with two overlapping fixed-size moves.
void copy_chars(char* to, const char* from, int count)
{
    if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else {
        for (int i = 0; i < count; ++i)
            to[i] = from[i];
    }
}

// The lowest `count` digits of `n`, with leading zeros, ending at `end`; two at a time.
void put_digits_before(char* end, std::uint32_t n, int count)
{
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, digit_pairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (count > 0)
        end[-1] = static_cast<char>('0' + n % 10);
}

// The digits of n > 0 without leading zeros, ending at `end`; returns where they start.
char* put_whole_before(char* end, std::uint32_t n)
{
    for (; n >= 100; n /= 100) {
        end -= 2;
        std::memcpy(end, digit_pairs + 2 * (n % 100), 2);
    }
    if (n >= 10) {
        end -= 2;
        std::memcpy(end, digit_pairs + 2 * n, 2);
        return end;
    }
    *--end = static_cast<char>('0' + n);
    return end;
}

// The d <= max_f_decimals decimals of `fraction` < 10^d, ending at `end`.
void put_decimals_before(char* end, std::uint32_t fraction, int d)
{
    switch (d) {
    case 4:
        std::memcpy(end - 4, digit_pairs + 2 * (fraction / 100), 2);
        std::memcpy(end - 2, digit_pairs + 2 * (fraction % 100), 2);
        return;
    case 3:
        end[-3] = static_cast<char>('0' + fraction / 100);
        std::memcpy(end - 2, digit_pairs + 2 * (fraction % 100), 2);
        return;
    case 2:
        std::memcpy(end - 2, digit_pairs + 2 * fraction, 2);
        return;
    case 1:
        end[-1] = static_cast<char>('0' + fraction);
        return;
    default:
        return;
    }
}

// The decimal exponent X of a normal 10^-5 <= |v| < 10^7 (10^(X-1) <= |v| < 10^X), and
// |v| x 10^(7-X) in [10^6, 10^7), exact. The binary exponent gives X or X - 1.
int seven_digit_exponent(float value, double& scaled)
{
    double m = std::fabs(static_cast<double>(value));
    // 2^(binary-1) <= m < 2^binary
    int binary = static_cast<int>((std::bit_cast<std::uint32_t>(value) >> 23) & 0xFF) - 126;
    // floor((binary - 1) x log10(2)) + 1, with log10(2) as 78913 / 2^18.
    int x = (((binary - 1) * 78913) >> 18) + 1;
    scaled = m * powers_of_ten[7 - x];
    if (scaled >= seven_digits) {
        ++x;
        scaled = m * powers_of_ten[7 - x];
    }
    return x;
}

constexpr int list_decimals = 6;

// The 7 digits of `n` as d.dddddd at `out`: its first digit, the point, the rest.
char* put_seven_with_point(char* out, std::uint32_t n)
{
    put_digits_before(out + 8, n, 7);
    out[0] = out[1];
    out[1] = '.';
    return out + 8;
}

// Fixed form: X digits in front of the point and 6 after it; the 7 digits of `n`
// come first, zeros after them. Written right to left: the zeros (6 at most, those
// that land too far left are written over), the digits after the point, the point,
// the digits in front of it.
char* put_list_fixed(char* out, std::uint32_t n, int x)
{
    int length = x + list_decimals + 1;
    std::memcpy(out + length - 6, "000000", 6);
    std::uint32_t scale = whole_powers[7 - x];
    put_digits_before(out + 8, n % scale, 7 - x);
    out[x] = '.';
    put_digits_before(out + x, n / scale, x);
    return out + length;
}

// Exponent form: d.ddddddE+xx with the exponent X - 1 in two digits.
char* put_list_exponent(char* out, std::uint32_t n, int x)
{
    out = put_seven_with_point(out, n);
    *out++ = 'E';
    int exponent = x - 1;
    *out++ = exponent < 0 ? '-' : '+';
    put_digits_before(out + 2, static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent), 2);
    return out + 2;
}

} // namespace

std::optional<int> edit_f_direct_before(float value, int d, bool plus_signs, char* end)
{
    if (d < 0 || d > max_f_decimals)
        return std::nullopt;
    double scaled = std::fabs(static_cast<double>(value)) * powers_of_ten[d];
    if (!(scaled < seven_digits)) // an infinity or NaN fails this too
        return std::nullopt;
    std::uint32_t n = rounded_half_up(scaled);
    // Built right to left: the decimals, the point, the digits in front of it.
    std::uint32_t scale = whole_powers[d];
    std::uint32_t whole = n / scale;
    put_decimals_before(end, n - whole * scale, d);
    char* start = end - d - 1;
    *start = '.';
    if (whole != 0)
        start = put_whole_before(start, whole);
    else if (d == 0)
        *--start = '0'; // "0." for a value that rounds to zero
    // A value that rounds to zero shows no minus sign.
    if (std::signbit(value) && n != 0)
        *--start = '-';
    else if (plus_signs)
        *--start = '+';
    return static_cast<int>(end - start);
}

std::optional<edit_count> edit_f_direct(float value, int d, bool plus_signs, char* area)
{
    char field[f_direct_size];
    std::optional<int> count = edit_f_direct_before(value, d, plus_signs, field + sizeof field);
    if (count)
        copy_chars(area, field + sizeof field - *count, *count);
    return count;
}

std::optional<int> edit_list_real_direct(float value, char* area)
{
    constexpr double smallest = 1e-5;
    double m = std::fabs(static_cast<double>(value));
    if (m == 0.0) {
        constexpr std::string_view zero = "0.000000E+00"; // also for -0
        return static_cast<int>(zero.copy(area, zero.size()));
    }
    if (!(m >= smallest && m < seven_digits))
        return std::nullopt;
    double scaled = 0.0;
    int x = seven_digit_exponent(value, scaled);
    // The form is chosen by X before rounding.
    bool fixed = x >= 1;
    std::uint32_t n = rounded_half_up(scaled);
    if (n == 10'000'000) { // the carry ran out of the first digit
        n = 1'000'000;
        ++x;
    }
    char* out = area;
    if (value < 0)
        *out++ = '-';
    out = fixed ? put_list_fixed(out, n, x) : put_list_exponent(out, n, x);
    return static_cast<int>(out - area);
}

} // namespace recio
