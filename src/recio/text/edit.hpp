// The editors of one item: each turns a value into the characters of its field,
// knowing nothing of records, units or where the characters go. Formatted output
// places what they build by its descriptor's width; list-directed output by its own
// widths and forms.
//
// The editors of formatted output write right to left: their characters end at `end`,
// in the edit area of edit_area_size bytes in front of it, which they may use as they
// go. They return the count of the characters; a count above edit_area_size means
// that nothing was built, which a field shows as asterisks.
#pragma once

#include "recio/text/decimal.hpp"
#include "recio/text/format.hpp"

#include <cstdint>
#include <string_view>

namespace recio {

inline constexpr int edit_area_size = 520;

// A character count that may exceed the edit area.
using edit_count = std::int64_t;

// How an editor of reals goes: the exact short way where it has one, or always through
// the decimal expansion. Both give the same characters; only the tests and
// tools/edit-check, which hold the one to the other, ask for the expansion.
enum class real_way : std::uint8_t { shortest, expansion };

// Iw.m: sign, at least m (descriptor.d) digits, no digits at all for 0 with m = 0.
edit_count edit_i(std::int32_t value, const format_descriptor& descriptor, bool plus_signs,
                  char* end);

// Z, O and B: digits of 4, 3 or 1 bits of `bytes`, most significant first, at least
// one and at least m (descriptor.d).
edit_count edit_bits(std::string_view bytes, const format_descriptor& descriptor, char* end);

// Fw.d with the scale factor `scale`; at most 7 significant digits come from the value.
// Without a scale factor and for d <= 4 the value is edited straight from its bits
// where that is exact, otherwise through its decimal expansion. An infinity or NaN,
// here and in edit_e, fills its field exactly: the w characters of edit_special.
edit_count edit_f(float value, const format_descriptor& descriptor, int scale, bool plus_signs,
                  char* end, real_way way = real_way::shortest);

// Any other descriptor that edits reals, through the decimal expansion, with the scale
// factor `scale`: Ew.d[Ee], Dw.d, ESw.d, ENw.d, Gw.d[Ee] (F with d - X digits after
// the point and e + 2 blanks when 0 <= X <= d, else E), and E and G with D for the
// letter.
edit_count edit_e(float value, const format_descriptor& descriptor, int scale, bool plus_signs,
                  char* end);

// The one placement of an infinity or NaN: the first w characters of its text, then
// "." up to w, from `area` on. `area` holds w characters.
void edit_special(special_value special, int w, char* area);

// A list-directed number's field: its characters are the last `count` of `chars`.
struct list_field {
    char chars[16];
    int count = 0;
    const char* begin() const { return chars + sizeof chars - count; }
};

// A real as list-directed output shows it (at most 15 characters): 7 significant
// digits, F editing with 6 decimals when 1 <= |x| < 10^7 (the form chosen by X before
// rounding), otherwise E editing with one digit before the point, 6 after it and 2
// exponent digits; an infinity or NaN in 13 characters, a signalling NaN shown as a
// quiet one. 0 and 10^-5 <= |x| < 10^7 are edited straight from the bits, where that
// is exact, the rest through the decimal expansion.
list_field edit_list_real(float value, real_way way = real_way::shortest);

// An integer as list-directed output shows it: its digits and a minus sign.
list_field edit_list_integer(std::int32_t value);

} // namespace recio
