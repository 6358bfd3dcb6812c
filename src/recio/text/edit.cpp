// The editors of one item, each writing its characters right to left into the edit
// area.
#include "recio/text/edit.hpp"

#include "recio/text/digits.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace recio {

namespace {

using wide = edit_count;

// Single precision never shows more significant digits than this.
constexpr int real4_digits = 7;

// ---- from the decimal expansion -------------------------------------------------

// Rounds the digit string D of `value` in place at the field's precision; digits past
// its end read as 0. Returns true when the carry ran out of the first digit.
bool round_at(decimal_expansion& value, wide significant)
{
    int precision = static_cast<int>(std::min<wide>(significant, real4_digits));
    bool carried = round_digits(value.digits, value.count, precision);
    if (value.count == 0)
        value.negative = false; // nothing but zeros is left
    return carried;
}

struct digit_reader {
    const decimal_expansion& value;
    int next = 0;
    char operator()() { return next < value.count ? value.digits[next++] : '0'; }
};

char* put_sign(char* out, bool negative, bool plus_signs)
{
    if (negative)
        *out++ = '-';
    else if (plus_signs)
        *out++ = '+';
    return out;
}

bool is_zero(const decimal_expansion& value) { return value.digits[0] == '0'; }

// Fw.d with the scale factor k, when it fits the `room` in front of `end`.
wide f_of_expansion(decimal_expansion& value, wide k, wide d, bool plus_signs, char* end,
                    wide room = edit_area_size)
{
    bool zero = is_zero(value);
    wide i = zero ? 0 : value.exponent + k;
    wide s = zero ? d : i + d;
    if (i < -d) {
        // Too small to show any digit: the characters of a zero, with no minus sign.
        i = -d;
        s = 0;
        value.count = 0;
        value.negative = false;
    } else if (round_at(value, s)) {
        ++i;
        ++s;
    }
    bool sign = value.negative || plus_signs;
    bool lone_zero = i == 0 && s == 0;
    wide n = (sign ? 1 : 0) + (lone_zero ? 1 : 0) + std::max<wide>(i, 0) + 1 + d;
    if (n > room)
        return n;
    char* out = put_sign(end - n, value.negative, plus_signs);
    if (lone_zero)
        *out++ = '0';
    digit_reader digit{value};
    for (wide j = 0; j < i; ++j)
        *out++ = digit();
    *out++ = '.';
    wide zeros = std::min(std::max<wide>(-i, 0), d);
    out = std::fill_n(out, zeros, '0');
    for (wide j = zeros; j < d; ++j)
        *out++ = digit();
    return n;
}

enum class exponent_style { scaled, engineering, scientific };

struct exponent_form {
    exponent_style style = exponent_style::scaled;
    wide k = 0; // scale factor, for the scaled style
    wide d = 0; // digits after the point
    wide e = 2; // exponent digits
    char letter = 'E';
};

// Digits in front of the point for EN: 1 to 3, the exponent a multiple of 3.
wide engineering_digits(wide exponent) { return ((exponent - 1) % 3 + 3) % 3 + 1; }

int decimal_digits(wide magnitude)
{
    int count = 1;
    for (; magnitude >= 10; magnitude /= 10)
        ++count;
    return count;
}

// Ew.d[Ee] and its relatives. `before` digits stand in front of the point; with k <= 0
// -k zeros follow the point, then the rest of the significant digits. With k > d + 1
// the d + 1 significant digits are all in front of the point, followed by zeros.
wide exponent_of_expansion(decimal_expansion& value, const exponent_form& form, bool plus_signs,
                           char* end)
{
    bool zero = is_zero(value);
    wide exponent = value.exponent;
    wide before = form.style == exponent_style::scientific ? 1 : form.k;
    if (form.style == exponent_style::engineering)
        before = zero ? 1 : engineering_digits(exponent);
    wide significant = before > 0 ? form.d + 1 : form.d + before;
    if (form.style == exponent_style::engineering)
        significant = before + form.d;
    // Without a significant digit there is no sensible field.
    if (significant <= 0)
        return wide{edit_area_size} + 1;
    if (round_at(value, significant)) {
        ++exponent;
        if (form.style == exponent_style::engineering) {
            before = engineering_digits(exponent);
            significant = before + form.d;
        }
    }
    wide shown_exponent = zero ? 0 : exponent - before;
    wide magnitude = shown_exponent < 0 ? -shown_exponent : shown_exponent;
    bool letterless = form.e == 2 && magnitude > 99;
    int exponent_digits = letterless ? 3 : static_cast<int>(form.e);
    if (decimal_digits(magnitude) > exponent_digits)
        return wide{edit_area_size} + 1;
    wide zeros = before < 0 ? -before : 0;
    wide after = before > 0 ? std::max<wide>(significant - before, 0) : significant;
    bool sign = value.negative || plus_signs;
    wide n = (sign ? 1 : 0) + std::max<wide>(before, 0) + 1 + zeros + after + exponent_digits + 1 +
             (letterless ? 0 : 1);
    if (n > edit_area_size)
        return n;
    put_digits(end, static_cast<std::uint32_t>(magnitude), exponent_digits);
    char* out = put_sign(end - n, value.negative, plus_signs);
    digit_reader digit{value};
    for (wide j = 0; j < before; ++j)
        *out++ = digit();
    *out++ = '.';
    out = std::fill_n(out, zeros, '0');
    for (wide j = 0; j < after; ++j)
        *out++ = digit();
    if (!letterless)
        *out++ = form.letter;
    *out = shown_exponent < 0 ? '-' : '+';
    return n;
}

// Gw.d[Ee]: F with d - X digits after the point and e + 2 blanks when 0 <= X <= d.
wide g_of_expansion(decimal_expansion& value, const exponent_form& form, bool plus_signs, char* end)
{
    wide exponent = is_zero(value) ? 0 : value.exponent;
    if (exponent < 0 || exponent > form.d)
        return exponent_of_expansion(value, form, plus_signs, end);
    wide blanks = form.e + 2;
    if (blanks >= edit_area_size)
        return blanks + 1;
    wide n = f_of_expansion(value, 0, form.d - exponent, plus_signs, end - blanks,
                            edit_area_size - blanks);
    if (n + blanks <= edit_area_size)
        std::fill_n(end - blanks, blanks, ' ');
    return n + blanks;
}

// An infinity or NaN fills its field exactly, never with asterisks: w characters,
// not built for a field wider than the edit area.
wide special_field(special_value special, const format_descriptor& descriptor, char* end)
{
    int w = descriptor.w;
    if (w <= edit_area_size)
        edit_special(special, w, end - w);
    return w;
}

// Any descriptor that edits reals, through the value's decimal expansion.
wide real_of_expansion(float value, const format_descriptor& descriptor, int scale, bool plus_signs,
                       char* end)
{
    decimal_expansion expansion = expand_real4(value);
    if (expansion.special != special_value::none)
        return special_field(expansion.special, descriptor, end);
    if (descriptor.kind == entry_kind::f)
        return f_of_expansion(expansion, scale, descriptor.d, plus_signs, end);
    exponent_form form{exponent_style::scaled, scale, descriptor.d, descriptor.e, 'E'};
    switch (descriptor.kind) {
    case entry_kind::d:
        form.letter = 'D';
        return exponent_of_expansion(expansion, form, plus_signs, end);
    case entry_kind::g:
        return g_of_expansion(expansion, form, plus_signs, end);
    default: // E and the shared forms
        break;
    }
    switch (descriptor.sub_kind) {
    case shared_sub_kind::es:
        form.style = exponent_style::scientific;
        break;
    case shared_sub_kind::en:
        form.style = exponent_style::engineering;
        break;
    case shared_sub_kind::e_with_d:
        form.letter = 'D';
        break;
    case shared_sub_kind::g_with_d:
        form.letter = 'D';
        return g_of_expansion(expansion, form, plus_signs, end);
    default:
        break;
    }
    return exponent_of_expansion(expansion, form, plus_signs, end);
}

// ---- straight from the value --------------------------------------------------
//
// A float has 24 significant bits and 5^12 has 28, so v x 10^q is exact in a double
// for q <= 12. Rounding that product half up rounds the exact decimal expansion at
// the same digit. The 17-digit expansion rounded instead cannot differ: its rounding
// could move a digit only within about 10^-17 of a tie, and no such product of a
// float lies that close to one without being one (tools/edit-check compares both
// ways for every finite value).

constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                    1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
constexpr std::uint32_t whole_powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr int max_direct_decimals = 4;
constexpr double seven_digits = 1e7; // 10^7: the first value with 8 digits in front

// An exact, non-negative product below 10^7 rounded half up, as the whole part of it
// plus 1/2. The product is m x 5^q x 2^p with m x 5^q below 2^52: it has at most 52
// significant bits, and from 1/2 on its sum with 1/2 needs no more than 53, so the sum
// is exact; below 1/2 the sum stays below 1 however it rounds.
std::uint32_t round_half_up(double scaled) { return static_cast<std::uint32_t>(scaled + 0.5); }

// n < 10^7 with a point in front of its last d digits, so that it ends at `end`: the d
// digits after the point, the point, the digits in front of it (none for 0, but "0"
// when d is 0); where they start. They are the digits of n with a 0 put in where the
// point goes (below 10^8), which the point then replaces: one run of digits.
char* put_with_point(char* end, std::uint32_t n, int d)
{
    std::uint32_t whole = n / whole_powers[d];
    std::uint32_t spaced = n + whole * 9 * whole_powers[d];
    char* start = put_digits(end, spaced, d + (whole == 0 && d == 0 ? 2 : 1));
    end[-1 - d] = '.';
    return start;
}

// Fw.d of |value| x 10^d (exact, below 10^7) without a scale factor: the digits of
// |value| x 10^d rounded with a point in front of the last d, and the sign.
wide f_of_bits(float value, double scaled, int d, bool plus_signs, char* end)
{
    std::uint32_t n = round_half_up(scaled);
    char* start = put_with_point(end, n, d);
    // A value that rounds to zero shows no minus sign.
    if (std::signbit(value) && n != 0)
        *--start = '-';
    else if (plus_signs)
        *--start = '+';
    return end - start;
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

// The bits of the least float not below 10^-5, and of 10^7.
constexpr std::uint32_t smallest_direct_bits =
    std::bit_cast<std::uint32_t>(1e-5f) + (static_cast<double>(1e-5f) < 1e-5 ? 1 : 0);
constexpr std::uint32_t seven_digit_bits = std::bit_cast<std::uint32_t>(1e7f);
static_assert(static_cast<double>(std::bit_cast<float>(smallest_direct_bits)) >= 1e-5 &&
              static_cast<double>(std::bit_cast<float>(smallest_direct_bits - 1)) < 1e-5);

// The list-directed form of 10^-5 <= |v| < 10^7 ending at `end`; where it starts.
char* list_of_bits(float value, char* end)
{
    double scaled = 0.0;
    int x = seven_digit_exponent(value, scaled);
    // The form is chosen by X before rounding. The carry cannot reach 10^7 in the
    // fixed form: from 2^23 on the floats are whole numbers, so none rounds up to it.
    bool fixed = x >= 1;
    std::uint32_t n = round_half_up(scaled);
    if (n == 10'000'000) { // the carry ran out of the first digit
        n = 1'000'000;
        ++x;
    }
    char* start = nullptr;
    if (fixed) {
        // X digits in front of the point, 7 - X after it, then X - 1 zeros (the 8
        // stored go under the digits put in front of them).
        std::memcpy(end - 8, "00000000", 8);
        start = put_with_point(end - (x - 1), n, 7 - x);
    } else {
        // One digit, the point, six digits, E and an exponent of -5 to 0.
        std::memcpy(end - 4, x < 1 ? "E-0" : "E+0", 3);
        end[-1] = static_cast<char>('0' + (x < 1 ? 1 - x : x - 1));
        start = put_with_point(end - 4, n, 6);
    }
    if (value < 0)
        *--start = '-';
    return start;
}

} // namespace

edit_count edit_i(std::int32_t value, const format_descriptor& descriptor, bool plus_signs,
                  char* end)
{
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    int m = descriptor.d;
    bool sign = value < 0 || (plus_signs && (m > 0 || magnitude != 0));
    if (m >= edit_area_size) // more than 10 digits: all but the last are zeros
        return (sign ? 1 : 0) + wide{m};
    char* start = put_digits(end, magnitude, m);
    if (sign)
        *--start = value < 0 ? '-' : '+';
    return end - start;
}

edit_count edit_bits(std::string_view bytes, const format_descriptor& descriptor, char* end)
{
    int digit_bits = descriptor.kind == entry_kind::z            ? 4
                     : descriptor.sub_kind == shared_sub_kind::o ? 3
                                                                 : 1;
    int m = descriptor.d;
    wide total_bits = wide{8} * static_cast<wide>(bytes.size());
    wide all_digits = std::max<wide>((total_bits + digit_bits - 1) / digit_bits, 1);
    if (all_digits > edit_area_size || m > edit_area_size)
        return std::max<wide>(all_digits, m);
    auto bit = [&](wide position) { // position 0 is the least significant bit
        if (position >= total_bits)
            return 0;
        auto byte = static_cast<unsigned char>(bytes[bytes.size() - 1 - position / 8]);
        return (byte >> (position % 8)) & 1;
    };
    // Least significant first, right to left; the leading zeros are dropped but one.
    char* start = end;
    for (wide d = 0; d < all_digits; ++d) {
        int value = 0;
        for (int b = digit_bits - 1; b >= 0; --b)
            value = value * 2 + bit(d * digit_bits + b);
        *--start = "0123456789ABCDEF"[value];
    }
    while (start < end - 1 && *start == '0')
        ++start;
    char* first = end - m;
    if (first < start) {
        std::fill(first, start, '0');
        start = first;
    }
    return end - start;
}

edit_count edit_f(float value, const format_descriptor& descriptor, int scale, bool plus_signs,
                  char* end, real_way way)
{
    int d = descriptor.d;
    if (way == real_way::shortest && scale == 0 &&
        static_cast<unsigned>(d) <= static_cast<unsigned>(max_direct_decimals)) {
        double scaled = std::fabs(static_cast<double>(value)) * powers_of_ten[d];
        if (scaled < seven_digits) // at most 7 significant digits
            return f_of_bits(value, scaled, d, plus_signs, end);
    }
    return real_of_expansion(value, descriptor, scale, plus_signs, end);
}

edit_count edit_e(float value, const format_descriptor& descriptor, int scale, bool plus_signs,
                  char* end)
{
    return real_of_expansion(value, descriptor, scale, plus_signs, end);
}

void edit_special(special_value special, int w, char* area)
{
    std::string_view text = special_text(special);
    int shown = std::min(w, static_cast<int>(text.size()));
    std::memcpy(area, text.data(), static_cast<std::size_t>(shown));
    std::memset(area + shown, '.', static_cast<std::size_t>(w - shown));
}

list_field edit_list_real(float value, real_way way)
{
    constexpr int special_length = 13;
    list_field field;
    char* end = field.chars + sizeof field.chars;
    if (way == real_way::shortest) {
        // The range by the magnitude's bits, which order as the magnitudes do (an
        // infinity and a NaN above them all).
        std::uint32_t magnitude = std::bit_cast<std::uint32_t>(value) & 0x7FFF'FFFF;
        if (magnitude == 0) { // also -0
            std::memcpy(end - 12, "0.000000E+00", 12);
            field.count = 12;
            return field;
        }
        if (magnitude - smallest_direct_bits < seven_digit_bits - smallest_direct_bits) {
            field.count = static_cast<int>(end - list_of_bits(value, end));
            return field;
        }
    }
    if (special_value special = special_of(value); special != special_value::none) {
        if (special == special_value::signalling_nan)
            special = special_value::quiet_nan;
        edit_special(special, special_length, end - special_length);
        field.count = special_length;
        return field;
    }
    // 1 <= |x| < 10^7 is X from 1 to 7: no float lies close enough below 1 for its
    // 17 digits to round up to 1.
    float magnitude = std::fabs(value);
    bool fixed = magnitude >= 1.0f && magnitude < 1e7f;
    format_descriptor form{fixed ? entry_kind::f : entry_kind::shared_form,
                           fixed ? shared_sub_kind::none : shared_sub_kind::es, 0, 6, 2};
    char area[edit_area_size];
    char* area_end = area + sizeof area;
    field.count = static_cast<int>(real_of_expansion(value, form, 0, false, area_end));
    std::memcpy(end - field.count, area_end - field.count, static_cast<std::size_t>(field.count));
    return field;
}

list_field edit_list_integer(std::int32_t value)
{
    list_field field;
    char* end = field.chars + sizeof field.chars;
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char* start = put_digits(end, magnitude);
    if (value < 0)
        *--start = '-';
    field.count = static_cast<int>(end - start);
    return field;
}

} // namespace recio
