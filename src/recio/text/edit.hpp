// The editors of one item: each turns a value into the characters of its field in an
// edit area, knowing nothing of records, units or where the characters go. Formatted
// output places what they build by its descriptor's width; list-directed output by
// its own widths and forms.
#pragma once

#include "recio/text/decimal.hpp"
#include "recio/text/format.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace recio {

inline constexpr int edit_area_size = 520;

// A character count that may exceed the edit area: such a field is asterisks, and
// nothing was built.
using edit_count = std::int64_t;

// Iw.m: sign, at least m digits, no digits at all for 0 with m = 0.
edit_count edit_i(std::int32_t value, int m, bool plus_signs, char* area);

// Z, O and B: digits of `digit_bits` bits each (4, 3, 1) of `bytes`, most significant
// first, at least one and at least m.
edit_count edit_bits(std::string_view bytes, int digit_bits, int m, char* area);

// Fw.d with the scale factor k; at most 7 significant digits come from the value.
edit_count edit_f(decimal_expansion& value, edit_count k, edit_count d, bool plus_signs,
                  char* area);

enum class exponent_style { scaled, engineering, scientific };

struct exponent_form {
    exponent_style style = exponent_style::scaled;
    edit_count k = 0; // scale factor, for the scaled style
    edit_count d = 0; // digits after the point
    edit_count e = 2; // exponent digits
    char letter = 'E';
};

// Ew.d[Ee], Dw.d, ESw.d, ENw.d by `form`.
edit_count edit_exponent(decimal_expansion& value, const exponent_form& form, bool plus_signs,
                         char* area);

// Gw.d[Ee]: F with d - X digits after the point and e + 2 blanks when 0 <= X <= d.
edit_count edit_g(decimal_expansion& value, const exponent_form& form, bool plus_signs, char* area);

// A finite real through any descriptor that edits reals but F, with the cursor's
// scale factor and plus-sign mode.
edit_count edit_exponent_forms(decimal_expansion& value, const format_descriptor& descriptor,
                               int scale_factor, bool plus_signs, char* area);

// A finite real through any descriptor that edits reals.
inline edit_count edit_real(decimal_expansion& value, const format_descriptor& descriptor,
                            int scale_factor, bool plus_signs, char* area)
{
    if (descriptor.kind == entry_kind::f)
        return edit_f(value, scale_factor, descriptor.d, plus_signs, area);
    return edit_exponent_forms(value, descriptor, scale_factor, plus_signs, area);
}

// A real as list-directed output shows it (at most 16 characters): 7 significant
// digits, F editing with 6 decimals when 1 <= |x| < 10^7 (the form chosen by X before
// rounding), otherwise E editing with one digit before the point, 6 after it and 2
// exponent digits; an infinity or NaN in 13 characters, a signalling NaN shown as a
// quiet one. Straight from the value where edit_list_real_direct can, else through
// the decimal expansion (edit_list_real_expanded).
int edit_list_real(float value, char* area);
int edit_list_real_expanded(float value, char* area);

// ---- straight from a single-precision value ----
// Where a power of ten times the value is exact in a double, rounding that product
// half up is rounding the value's exact decimal expansion, which is what the
// editors above do with its 17 digits. These give the same characters without the
// expansion, and nothing where they cannot; tools/edit-check compares them with the
// editors above for every finite single-precision value.

// Fw.d with no scale factor, for d <= 4 (|v| x 10^d is exact) and |v| x 10^d below
// 10^7 (at most 7 significant digits); nothing for other values, an infinity or NaN.
std::optional<edit_count> edit_f_direct(float value, int d, bool plus_signs, char* area);

// The same characters, built right to left so that they end at `end`, where the
// f_direct_size characters before it may be written; their count.
inline constexpr int f_direct_size = 16;
std::optional<int> edit_f_direct_before(float value, int d, bool plus_signs, char* end);

// The list-directed form of 0 and of 10^-5 <= |v| < 10^7 (|v| x 10^(7 - X) is exact);
// nothing for other values. `area` takes 16 bytes, whatever the count.
std::optional<int> edit_list_real_direct(float value, char* area);

// A number's characters as two words to store, its first 8 bytes in `low`
// (little-endian) and the rest in `high`; `count` of the 16 are the number, 0 where
// there is nothing.
struct number_words {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    int count = 0;
};

// The characters of edit_list_real_direct as words.
number_words edit_list_real_words(float value);

// The decimal characters of |value| < 10^8 with its minus sign, as std::to_chars gives
// them; nothing for other values.
number_words edit_list_integer_words(std::int32_t value);

// The one placement of an infinity or NaN: the first w characters of its text, then
// "." up to w. `area` holds w characters.
void edit_special(special_value special, int w, char* area);

} // namespace recio
