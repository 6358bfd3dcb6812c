// The editors of one item, each into an edit area.
#include "recio/text/edit.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace recio {

namespace {

using wide = edit_count;

// Single precision never shows more significant digits than this.
constexpr int real4_digits = 7;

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

// Digits in front of the point for EN: 1 to 3, the exponent a multiple of 3.
wide engineering_digits(wide exponent) { return ((exponent - 1) % 3 + 3) % 3 + 1; }

} // namespace

edit_count edit_i(std::int32_t value, int m, bool plus_signs, char* area)
{
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char digits[10];
    int count = 0;
    if (magnitude != 0)
        count =
            static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    bool sign = value < 0 || (plus_signs && (m > 0 || count > 0));
    wide zeros = std::max(0, m - count);
    wide n = (sign ? 1 : 0) + zeros + count;
    if (n > edit_area_size)
        return n;
    char* out = area;
    if (sign)
        *out++ = value < 0 ? '-' : '+';
    out = std::fill_n(out, zeros, '0');
    std::memcpy(out, digits, static_cast<std::size_t>(count));
    return n;
}

// Digits of `digit_bits` bits each (4 hexadecimal, 3 octal, 1 binary), at least one,
// and at least m.
edit_count edit_bits(std::string_view bytes, int digit_bits, int m, char* area)
{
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
    char digits[edit_area_size];
    int count = 0;
    for (wide d = 0; d < all_digits; ++d) {
        int value = 0;
        for (int b = digit_bits - 1; b >= 0; --b)
            value = value * 2 + bit(d * digit_bits + b);
        digits[count++] = "0123456789ABCDEF"[value];
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    int n = std::max(count, m);
    std::fill_n(area, n - count, '0');
    for (int i = 0; i < count; ++i)
        area[n - 1 - i] = digits[i];
    return n;
}

// Fw.d with the scale factor k.
edit_count edit_f(decimal_expansion& value, wide k, wide d, bool plus_signs, char* area)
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
    if (n > edit_area_size)
        return n;
    char* out = put_sign(area, value.negative, plus_signs);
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

// Ew.d[Ee] and its relatives. `before` digits stand in front of the point; with k <= 0
// -k zeros follow the point, then the rest of the significant digits. With k > d + 1
// the d + 1 significant digits are all in front of the point, followed by zeros.
edit_count edit_exponent(decimal_expansion& value, const exponent_form& form, bool plus_signs,
                         char* area)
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
    int exponent_digits = 1;
    for (wide rest = magnitude / 10; rest > 0; rest /= 10)
        ++exponent_digits;
    bool letterless = form.e == 2 && magnitude > 99;
    if (exponent_digits > (letterless ? 3 : form.e))
        return wide{edit_area_size} + 1;
    wide exponent_width = letterless ? 4 : form.e + 2;
    wide zeros = before < 0 ? -before : 0;
    wide after = before > 0 ? std::max<wide>(significant - before, 0) : significant;
    bool sign = value.negative || plus_signs;
    wide n = (sign ? 1 : 0) + std::max<wide>(before, 0) + 1 + zeros + after + exponent_width;
    if (n > edit_area_size)
        return n;
    char* out = put_sign(area, value.negative, plus_signs);
    digit_reader digit{value};
    for (wide j = 0; j < before; ++j)
        *out++ = digit();
    *out++ = '.';
    out = std::fill_n(out, zeros, '0');
    for (wide j = 0; j < after; ++j)
        *out++ = digit();
    if (!letterless)
        *out++ = form.letter;
    *out++ = shown_exponent < 0 ? '-' : '+';
    char* digits_end = out + (letterless ? 3 : form.e);
    for (char* p = digits_end; p > out; magnitude /= 10)
        *--p = static_cast<char>('0' + magnitude % 10);
    return n;
}

// Gw.d[Ee]: F with d - X digits after the point and e + 2 blanks when 0 <= X <= d.
edit_count edit_g(decimal_expansion& value, const exponent_form& form, bool plus_signs, char* area)
{
    wide exponent = is_zero(value) ? 0 : value.exponent;
    if (exponent < 0 || exponent > form.d)
        return edit_exponent(value, form, plus_signs, area);
    wide n = edit_f(value, 0, form.d - exponent, plus_signs, area);
    wide blanks = form.e + 2;
    if (n + blanks > edit_area_size)
        return n + blanks;
    std::fill_n(area + n, blanks, ' ');
    return n + blanks;
}

edit_count edit_exponent_forms(decimal_expansion& value, const format_descriptor& descriptor,
                               int scale_factor, bool plus_signs, char* area)
{
    exponent_form form{exponent_style::scaled, scale_factor, descriptor.d, descriptor.e, 'E'};
    switch (descriptor.kind) {
    case entry_kind::d:
        form.letter = 'D';
        return edit_exponent(value, form, plus_signs, area);
    case entry_kind::g:
        return edit_g(value, form, plus_signs, area);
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
        return edit_g(value, form, plus_signs, area);
    default:
        break;
    }
    return edit_exponent(value, form, plus_signs, area);
}

int edit_list_real(float value, char* area)
{
    if (std::optional<int> n = edit_list_real_direct(value, area))
        return *n;
    return edit_list_real_expanded(value, area);
}

int edit_list_real_expanded(float value, char* area)
{
    constexpr int field_width = 15;
    constexpr int decimals = 6;
    constexpr int special_length = 13;
    constexpr exponent_form scientific{exponent_style::scientific, 0, decimals, 2, 'E'};
    decimal_expansion expansion = expand_real4(value);
    if (expansion.special != special_value::none) {
        special_value special = expansion.special == special_value::signalling_nan
                                    ? special_value::quiet_nan
                                    : expansion.special;
        edit_special(special, special_length, area);
        return special_length;
    }
    bool fixed = expansion.exponent >= 1 && expansion.exponent <= field_width - decimals - 2;
    edit_count n = fixed ? edit_f(expansion, 0, decimals, false, area)
                         : edit_exponent(expansion, scientific, false, area);
    return static_cast<int>(n);
}

void edit_special(special_value special, int w, char* area)
{
    std::string_view text = special_text(special);
    int shown = std::min(w, static_cast<int>(text.size()));
    std::memcpy(area, text.data(), static_cast<std::size_t>(shown));
    std::memset(area + shown, '.', static_cast<std::size_t>(w - shown));
}

} // namespace recio
