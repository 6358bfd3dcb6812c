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

namespace {

static_assert(std::endian::native == std::endian::little, "the field words are little-endian");

constexpr std::uint64_t eight_zeros = 0x3030303030303030; // "00000000"

// The 8 digits of n < 10^8, leading zeros included, as values 0 to 9 in bytes 0 to 7,
// the first digit in byte 0: a division by 10^4, then by 100 and by 10 in every lane
// at once. 10486 / 2^20 is 1/100 for lanes below 10^4, 103 / 2^10 is 1/10 for lanes
// below 100, and no lane's product reaches the next lane.
std::uint64_t eight_digit_values(std::uint32_t n)
{
    std::uint64_t v = (n / 10000) | (std::uint64_t{n % 10000} << 32);
    std::uint64_t q = ((v * 10486) >> 20) & 0x0000007F0000007F;
    v = q | ((v - q * 100) << 16);
    q = ((v * 103) >> 10) & 0x000F000F000F000F;
    return q | ((v - q * 10) << 8);
}

// The 7 digits of 10^6 <= n < 10^7 as characters in bytes 0 to 6, byte 7 zero.
std::uint64_t seven_digit_chars(std::uint32_t n)
{
    return (eight_digit_values(n) >> 8) | (eight_zeros >> 8);
}

// The 7 digit characters with the point after the first `before` (1 to 7) of them.
std::uint64_t with_point(std::uint64_t digits, int before)
{
    int shift = 8 * before;
    std::uint64_t front = (std::uint64_t{1} << shift) - 1;
    return (digits & front) | (std::uint64_t{'.'} << shift) | ((digits & ~front) << 8);
}

// The exponent field E-xx or E+xx of a magnitude below 10, as the word's first bytes.
std::uint64_t exponent_chars(int exponent)
{
    std::uint64_t sign = exponent < 0 ? '-' : '+';
    auto magnitude = static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent);
    return 'E' | (sign << 8) | (std::uint64_t{'0'} << 16) | (('0' + magnitude) << 24);
}

// An exact product below 10^7 rounded half up as the whole part of it plus 1/2: the
// product, a double below 2^24, has no bit below 2^-29, so neither has the sum, and
// the sum is exact too.
std::uint32_t plus_half_truncated(double scaled)
{
    return static_cast<std::uint32_t>(scaled + 0.5);
}

// The bits of the least float not below 10^-5, and of 10^7.
constexpr std::uint32_t smallest_direct_bits =
    std::bit_cast<std::uint32_t>(1e-5f) + (static_cast<double>(1e-5f) < 1e-5 ? 1 : 0);
constexpr std::uint32_t seven_digit_bits = std::bit_cast<std::uint32_t>(1e7f);
static_assert(static_cast<double>(std::bit_cast<float>(smallest_direct_bits)) >= 1e-5 &&
              static_cast<double>(std::bit_cast<float>(smallest_direct_bits - 1)) < 1e-5);

} // namespace

number_words edit_list_real_words(float value)
{
    number_words field;
    // The range by the magnitude's bits, which order as the magnitudes do (an infinity
    // and a NaN above them all).
    std::uint32_t magnitude = std::bit_cast<std::uint32_t>(value) & 0x7FFF'FFFF;
    if (magnitude == 0) { // also -0
        std::memcpy(&field.low, "0.000000", 8);
        field.high = exponent_chars(0);
        field.count = 12;
        return field;
    }
    if (magnitude - smallest_direct_bits >= seven_digit_bits - smallest_direct_bits)
        return field;
    double scaled = 0.0;
    int x = seven_digit_exponent(value, scaled);
    // The form is chosen by X before rounding. The carry cannot reach 10^7 in the
    // fixed form: from 2^23 on the floats are whole numbers, so none rounds up to it.
    bool fixed = x >= 1;
    std::uint32_t n = plus_half_truncated(scaled);
    if (n == 10'000'000) { // the carry ran out of the first digit
        n = 1'000'000;
        ++x;
    }
    std::uint64_t digits = seven_digit_chars(n);
    if (fixed) {
        // X digits in front of the point, 7 - X after it, then X - 1 zeros.
        field.low = with_point(digits, x);
        field.high = eight_zeros;
        field.count = x + 7;
    } else {
        field.low = with_point(digits, 1);
        field.high = exponent_chars(x - 1);
        field.count = 12;
    }
    if (value < 0) { // the minus sign in front moves every byte up by one
        field.high = (field.high << 8) | (field.low >> 56);
        field.low = (field.low << 8) | '-';
        ++field.count;
    }
    return field;
}

std::optional<int> edit_list_real_direct(float value, char* area)
{
    number_words field = edit_list_real_words(value);
    if (field.count == 0)
        return std::nullopt;
    std::memcpy(area, &field.low, 8);
    std::memcpy(area + 8, &field.high, 8);
    return field.count;
}

number_words edit_list_integer_words(std::int32_t value)
{
    number_words field;
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    if (magnitude >= 100'000'000)
        return field;
    std::uint64_t digits = eight_digit_values(magnitude);
    // The leading zeros are the zero bytes in front; 0 keeps its last digit.
    int zeros = digits == 0 ? 7 : std::countr_zero(digits) / 8;
    field.low = (digits | eight_zeros) >> (8 * zeros);
    field.count = 8 - zeros;
    if (value < 0) {
        field.high = field.low >> 56;
        field.low = (field.low << 8) | '-';
        ++field.count;
    }
    return field;
}

} // namespace recio
