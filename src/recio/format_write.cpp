// Formatted output editing: each item edited once into the edit area, then placed
// in its field with one put_chars. Blanks of right-justification and X moves are
// only counted; put_chars writes them in front of the next characters.
#include "recio/format_write.hpp"

#include "recio/decimal.hpp"
#include "recio/records.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>

namespace recio {

namespace {

constexpr int edit_area_size = 520;
// Single precision never shows more significant digits than this.
constexpr int real4_digits = 7;

using wide = std::int64_t;

// Keeps column arithmetic of absurd formats ("2147483647X" twice) inside an int.
int clamp_columns(wide columns)
{
    return static_cast<int>(std::clamp<wide>(columns, 0, INT_MAX / 2));
}

// Puts `count` copies of `fill`: one put_chars for any field the edit area can hold.
void put_fill(statement_record& statement, char fill, int count)
{
    char chunk[edit_area_size];
    std::memset(chunk, fill, sizeof chunk);
    do {
        int take = std::min(count, edit_area_size);
        put_chars(statement, take, chunk);
        count -= take;
    } while (count > 0);
}

// Right-justifies `count` characters in a field of width w (w 0: no field limit).
// A limited field that cannot hold them, or characters the edit area could not
// hold, make the field asterisks.
void place(statement_record& statement, int w, const char* characters, wide count, bool limited)
{
    if (limited && (count > w || count > edit_area_size)) {
        put_fill(statement, '*', w);
        return;
    }
    if (w > count)
        statement.pending_blanks = clamp_columns(statement.pending_blanks + (w - count));
    put_chars(statement, static_cast<int>(count), characters);
}

// Moves the record position to `target` (0-based). Right of what the record holds
// the move is owed as blanks; inside it, the characters that follow replace what is
// there. Columns already handed to the system cannot be gone back to.
void move_to(statement_record& statement, wide target)
{
    unit_record& unit = *statement.unit;
    target = std::max<wide>(target, std::max(0, -statement.record_start));
    if (target >= statement.record_extent) {
        unit.position = statement.record_start + statement.record_extent;
        statement.record_column = statement.record_extent;
        statement.pending_blanks = clamp_columns(target - statement.record_extent);
    } else {
        unit.position = statement.record_start + static_cast<int>(target);
        statement.record_column = static_cast<int>(target);
        statement.pending_blanks = 0;
        statement.positioned = true;
    }
}

wide current_column(const statement_record& statement)
{
    return wide{statement.record_column} + statement.pending_blanks;
}

// ---- A -------------------------------------------------------------------------

void place_a(statement_record& statement, const item& entry, int w)
{
    char storage[4];
    std::string_view text;
    if (entry.type == item_type::text) {
        text = item_text(statement, entry);
    } else {
        // A non-text item shows its storage bytes in memory order.
        if (entry.type == item_type::int4)
            std::memcpy(storage, &entry.int4, sizeof storage);
        else
            std::memcpy(storage, &entry.real4, sizeof storage);
        text = std::string_view(storage, sizeof storage);
    }
    auto length = static_cast<wide>(text.size());
    if (w > 0 && length > w)
        length = w;
    place(statement, w, text.data(), length, false);
}

// ---- I -------------------------------------------------------------------------

wide edit_i(std::int32_t value, int m, bool plus_signs, char* area)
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

// ---- Z, O, B -------------------------------------------------------------------

// The item's bits as bytes, most significant first (a text: its characters in order).
std::string_view item_bits(const statement_record& statement, const item& entry,
                           unsigned char (&bytes)[4])
{
    std::uint32_t bits = 0;
    if (entry.type == item_type::text)
        return item_text(statement, entry);
    if (entry.type == item_type::int4)
        bits = static_cast<std::uint32_t>(entry.int4);
    else
        bits = std::bit_cast<std::uint32_t>(entry.real4);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (24 - 8 * i));
    return std::string_view(reinterpret_cast<const char*>(bytes), 4);
}

// Digits of `digit_bits` bits each (4 hexadecimal, 3 octal, 1 binary), at least one,
// and at least m.
wide edit_bits(std::string_view bytes, int digit_bits, int m, char* area)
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

// ---- Real editing --------------------------------------------------------------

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

// Fw.d with the scale factor k.
wide edit_f(decimal_expansion& value, wide k, wide d, bool plus_signs, char* area)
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

// Ew.d[Ee] and its relatives. `before` digits stand in front of the point; with k <= 0
// -k zeros follow the point, then the rest of the significant digits. With k > d + 1
// the d + 1 significant digits are all in front of the point, followed by zeros.
wide edit_exponent(decimal_expansion& value, const exponent_form& form, bool plus_signs, char* area)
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
wide edit_g(decimal_expansion& value, const exponent_form& form, bool plus_signs, char* area)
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

// An infinity or NaN: exactly w characters, the text then points, never asterisks.
void place_special(statement_record& statement, int w, std::string_view text)
{
    int shown = std::min(w, static_cast<int>(text.size()));
    if (w <= edit_area_size) {
        char field[edit_area_size];
        std::memcpy(field, text.data(), static_cast<std::size_t>(shown));
        std::memset(field + shown, '.', static_cast<std::size_t>(w - shown));
        put_chars(statement, w, field);
        return;
    }
    put_chars(statement, shown, text.data());
    put_fill(statement, '.', w - shown);
}

void place_real(statement_record& statement, float item_value, const format_descriptor& descriptor,
                char* area)
{
    decimal_expansion value = expand_real4(item_value);
    if (value.special != special_value::none) {
        place_special(statement, descriptor.w, special_text(value.special));
        return;
    }
    const format_cursor& cursor = statement.cursor;
    bool plus = cursor.plus_signs;
    exponent_form form{exponent_style::scaled, cursor.scale_factor, descriptor.d, descriptor.e,
                       'E'};
    wide n = 0;
    switch (descriptor.kind) {
    case entry_kind::f:
        n = edit_f(value, cursor.scale_factor, descriptor.d, plus, area);
        break;
    case entry_kind::d:
        form.letter = 'D';
        n = edit_exponent(value, form, plus, area);
        break;
    case entry_kind::g:
        n = edit_g(value, form, plus, area);
        break;
    default: // E and the shared forms
        switch (descriptor.sub_kind) {
        case shared_sub_kind::es:
            form.style = exponent_style::scientific;
            break;
        case shared_sub_kind::en:
            form.style = exponent_style::engineering;
            break;
        case shared_sub_kind::e_with_d:
        case shared_sub_kind::g_with_d:
            form.letter = 'D';
            break;
        default:
            break;
        }
        n = descriptor.sub_kind == shared_sub_kind::g_with_d
                ? edit_g(value, form, plus, area)
                : edit_exponent(value, form, plus, area);
        break;
    }
    place(statement, descriptor.w, area, n, true);
}

// ---- Type check ----------------------------------------------------------------

item_class class_of(item_type type)
{
    switch (type) {
    case item_type::text:
        return item_class::text;
    case item_type::real4:
        return item_class::real;
    case item_type::int4:
        break;
    }
    return item_class::integer;
}

bool edits_bits(const format_descriptor& descriptor)
{
    return descriptor.kind == entry_kind::z || (descriptor.kind == entry_kind::shared_form &&
                                                (descriptor.sub_kind == shared_sub_kind::o ||
                                                 descriptor.sub_kind == shared_sub_kind::b));
}

// Z, O, B and A edit every item; otherwise each class has its own descriptors.
void check_type(item_class type, const format_descriptor& descriptor)
{
    if (edits_bits(descriptor) || descriptor.kind == entry_kind::a)
        return;
    switch (type) {
    case item_class::text:
        statement_error(6205);
    case item_class::real:
        if (!edits_reals(descriptor))
            statement_error(6206);
        return;
    case item_class::integer:
        if (descriptor.kind != entry_kind::i)
            statement_error(6207);
        return;
    case item_class::logical:
        if (descriptor.kind != entry_kind::l)
            statement_error(6208);
        return;
    }
}

int digit_bits(const format_descriptor& descriptor)
{
    if (descriptor.kind == entry_kind::z)
        return 4;
    return descriptor.sub_kind == shared_sub_kind::o ? 3 : 1;
}

void edit_item(statement_record& statement, const item& entry, const format_descriptor& descriptor,
               char* area)
{
    if (descriptor.kind == entry_kind::a) {
        place_a(statement, entry, descriptor.w);
    } else if (edits_bits(descriptor)) {
        unsigned char bytes[4];
        wide n = edit_bits(item_bits(statement, entry, bytes), digit_bits(descriptor), descriptor.d,
                           area);
        place(statement, descriptor.w, area, n, descriptor.w > 0 || n > edit_area_size);
    } else if (descriptor.kind == entry_kind::i) {
        place(statement, descriptor.w, area,
              edit_i(entry.int4, descriptor.d, statement.cursor.plus_signs, area), true);
    } else if (edits_reals(descriptor)) {
        place_real(statement, entry.real4, descriptor, area);
    }
    // No item type of the logical class exists, so the type check lets no L through.
}

// Where the record really ends, after moves that went back into it.
void return_to_extent(statement_record& statement)
{
    statement.unit->position = statement.record_start + statement.record_extent;
    statement.record_column = statement.record_extent;
}

} // namespace

void output_literal(statement_record& statement, const char* characters, int count)
{
    put_chars(statement, count, characters);
}

void output_tab_right(statement_record& statement, int columns)
{
    if (statement.positioned)
        move_to(statement, current_column(statement) + columns);
    else
        statement.pending_blanks = clamp_columns(wide{statement.pending_blanks} + columns);
}

void output_tab_to(statement_record& statement, int column) { move_to(statement, column - 1); }

void output_tab_left(statement_record& statement, int columns)
{
    move_to(statement, std::max<wide>(current_column(statement) - columns, 0));
    statement.positioned = true;
}

void output_record_end(statement_record& statement)
{
    statement.pending_blanks = 0;
    return_to_extent(statement);
    end_record(statement);
}

void format_write(statement_record& statement)
{
    char area[edit_area_size];
    for (const item& entry : statement.items) {
        item_class type = class_of(entry.type);
        const format_descriptor& descriptor = next_data_descriptor(statement, type);
        check_type(type, descriptor);
        edit_item(statement, entry, descriptor, area);
    }
    finish_format(statement);
    if (statement.cursor.no_record_end)
        return_to_extent(statement); // the next statement goes on from the record's end
    else
        output_record_end(statement);
}

} // namespace recio
