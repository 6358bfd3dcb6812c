// compile_format: one left-to-right pass from the format text to its entries.
// A condition found on the way becomes an error entry where it was found and ends
// the pass: the cursor can never get past an error entry, so nothing after it counts.
#include "recio/text/format.hpp"

#include "runtime/characters.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace recio {

namespace {

constexpr int end_of_text = -1;
constexpr std::int64_t number_limit = 2147483647;

struct compiler {
    std::string_view text;
    std::size_t pos = 0;
    compiled_format& out;
    int depth = 0;           // inner groups open
    int reversion_entry = 0; // last group opened at depth 0, else the first entry
    bool reversion_used = false;
};

using runtime::is_digit;
using runtime::upper;

int peek_after_blanks(compiler& c)
{
    while (c.pos < c.text.size() && (c.text[c.pos] == ' ' || c.text[c.pos] == '\t'))
        ++c.pos;
    if (c.pos == c.text.size())
        return end_of_text;
    return upper(static_cast<unsigned char>(c.text[c.pos]));
}

// The next character that is no blank or tab, letters upper-cased; end_of_text at the end.
// Compiled on every statement execution, so the common case stays short.
inline int peek(compiler& c)
{
    if (c.pos < c.text.size()) {
        int ch = static_cast<unsigned char>(c.text[c.pos]);
        if (ch != ' ' && ch != '\t')
            return upper(ch);
    }
    return peek_after_blanks(c);
}

format_entry& add(compiler& c, entry_kind kind, int repeat = no_repeat)
{
    format_entry& entry = c.out.entries.emplace_back();
    entry.kind = kind;
    entry.repeat = repeat;
    return entry;
}

// Writes the error entry; returns false so that callers can stop with `return fail(...)`.
bool fail(compiler& c, format_condition condition)
{
    add(c, entry_kind::error).error_number = static_cast<int>(condition);
    return false;
}

// Entries the reversion point can go back to (X, H, P, data descriptors, "(" and "/").
void mark_used(compiler& c) { c.reversion_used = true; }

// A run of digits, blanks between them ignored; a value above the limit stays above it.
std::int64_t read_digits(compiler& c)
{
    std::int64_t value = 0;
    const char* text = c.text.data();
    std::size_t pos = c.pos;
    for (;;) {
        for (; pos < c.text.size() && is_digit(text[pos]); ++pos)
            value = std::min(value * 10 + (text[pos] - '0'), number_limit + 1);
        c.pos = pos;
        if (!is_digit(peek(c)))
            return value;
        pos = c.pos;
    }
}

bool take_number(compiler& c, int& value)
{
    std::int64_t digits = read_digits(c);
    if (digits > number_limit)
        return fail(c, format_condition::number_too_large);
    value = static_cast<int>(digits);
    return true;
}

// A width, digit count, position or exponent width that must be there.
bool required_number(compiler& c, int& value)
{
    int ch = peek(c);
    if (ch == end_of_text)
        return fail(c, format_condition::format_ended_early);
    if (!is_digit(ch))
        return fail(c, format_condition::number_expected);
    return take_number(c, value);
}

bool required_point(compiler& c)
{
    int ch = peek(c);
    if (ch == end_of_text)
        return fail(c, format_condition::format_ended_early);
    if (ch != '.')
        return fail(c, format_condition::point_expected);
    ++c.pos;
    return true;
}

// Takes the letter when it comes next.
bool next_is(compiler& c, int letter)
{
    if (peek(c) != letter)
        return false;
    ++c.pos;
    return true;
}

bool compile_quoted(compiler& c)
{
    char quote = c.text[c.pos++];
    auto offset = static_cast<int>(c.out.text.size());
    for (;;) {
        std::size_t close = c.text.find(quote, c.pos);
        if (close == std::string_view::npos)
            return fail(c, format_condition::format_ended_early);
        c.out.text.insert(c.out.text.end(), c.text.begin() + static_cast<std::ptrdiff_t>(c.pos),
                          c.text.begin() + static_cast<std::ptrdiff_t>(close));
        c.pos = close + 1;
        if (c.pos >= c.text.size() || c.text[c.pos] != quote)
            break;
        c.out.text.push_back(quote); // a doubled quote stands for one
        ++c.pos;
    }
    format_entry& entry = add(c, entry_kind::literal, static_cast<int>(c.out.text.size()) - offset);
    entry.text_offset = offset;
    return true;
}

// rH: the r characters after the H, as they are; they may not reach the last character.
bool compile_hollerith(compiler& c, int count)
{
    if (c.pos + static_cast<std::size_t>(count) >= c.text.size())
        return fail(c, format_condition::format_ended_early);
    auto offset = static_cast<int>(c.out.text.size());
    c.out.text.insert(c.out.text.end(), c.text.begin() + static_cast<std::ptrdiff_t>(c.pos),
                      c.text.begin() + static_cast<std::ptrdiff_t>(c.pos + count));
    c.pos += static_cast<std::size_t>(count);
    add(c, entry_kind::literal, count).text_offset = offset;
    mark_used(c);
    return true;
}

// Fw.d and Dw.d; Ew.d[Ee|De] and Gw.d[Ee|De] when `exponent_letters` is set.
bool compile_real(compiler& c, entry_kind kind, int repeat, bool exponent_letters)
{
    int w = 0;
    int d = 0;
    int e = 2;
    if (!required_number(c, w) || !required_point(c) || !required_number(c, d))
        return false;
    int letter = exponent_letters ? peek(c) : 0;
    if (letter == 'E' || letter == 'D') {
        ++c.pos;
        if (!required_number(c, e))
            return false;
    }
    format_entry& entry = add(c, kind, repeat);
    if (letter == 'D') {
        entry.kind = entry_kind::shared_form;
        entry.sub_kind =
            kind == entry_kind::e ? shared_sub_kind::e_with_d : shared_sub_kind::g_with_d;
    }
    entry.w = w;
    entry.d = d;
    entry.e = e;
    mark_used(c);
    return true;
}

// ENw.d[Ee] and ESw.d[Ee].
bool compile_engineering(compiler& c, shared_sub_kind sub_kind, int repeat)
{
    int w = 0;
    int d = 0;
    int e = 2;
    if (!required_number(c, w) || !required_point(c) || !required_number(c, d))
        return false;
    if (d > w)
        return fail(c, format_condition::digits_exceed_width);
    if (next_is(c, 'E')) {
        if (!required_number(c, e))
            return false;
        if (e == 0)
            return fail(c, format_condition::zero_exponent_width);
    }
    format_entry& entry = add(c, entry_kind::shared_form, repeat);
    entry.sub_kind = sub_kind;
    entry.w = w;
    entry.d = d;
    entry.e = e;
    mark_used(c);
    return true;
}

// The ".m" of Iw.m, Ow.m, Bw.m and Zw.m, when it follows.
bool optional_min_digits(compiler& c, int w, int& m)
{
    if (!next_is(c, '.'))
        return true;
    if (!required_number(c, m))
        return false;
    if (m > w)
        return fail(c, format_condition::min_digits_exceed_width);
    return true;
}

bool add_integer_form(compiler& c, entry_kind kind, shared_sub_kind sub_kind, int repeat, int w,
                      int m)
{
    format_entry& entry = add(c, kind, repeat);
    entry.sub_kind = sub_kind;
    entry.w = w;
    entry.d = m;
    mark_used(c);
    return true;
}

// Iw[.m].
bool compile_i(compiler& c, int repeat)
{
    int w = 0;
    int m = 1;
    if (!required_number(c, w) || !optional_min_digits(c, w, m))
        return false;
    return add_integer_form(c, entry_kind::i, shared_sub_kind::none, repeat, w, m);
}

// Z, O and B: [w[.m]]; a width without ".m" gets m = 0.
bool compile_bits(compiler& c, entry_kind kind, shared_sub_kind sub_kind, int repeat)
{
    int w = 0;
    int m = 1;
    if (is_digit(peek(c))) {
        m = 0;
        if (!take_number(c, w) || !optional_min_digits(c, w, m))
            return false;
    }
    return add_integer_form(c, kind, sub_kind, repeat, w, m);
}

bool compile_group(compiler& c, int repeat)
{
    if (c.depth == max_groups)
        return fail(c, format_condition::nesting_too_deep);
    if (c.depth == 0) {
        c.reversion_entry = static_cast<int>(c.out.entries.size());
        c.reversion_used = false;
    } else {
        mark_used(c);
    }
    add(c, entry_kind::group_start, repeat);
    ++c.depth;
    return true;
}

// Tn, TLn, TRn.
bool compile_tab(compiler& c)
{
    entry_kind kind = entry_kind::tab_to;
    if (next_is(c, 'L'))
        kind = entry_kind::tab_left;
    else if (next_is(c, 'R'))
        kind = entry_kind::tab_right;
    int n = 0;
    if (!required_number(c, n))
        return false;
    if (n == 0)
        return fail(c, format_condition::zero_position);
    add(c, kind).w = n;
    return true;
}

// +kP and -kP.
bool compile_signed_scale(compiler& c, bool negative)
{
    int k = 0;
    if (!required_number(c, k))
        return false;
    int ch = peek(c);
    if (ch == end_of_text)
        return fail(c, format_condition::format_ended_early);
    if (ch != 'P')
        return fail(c, format_condition::zero_position);
    ++c.pos;
    add(c, entry_kind::scale_factor, negative ? -k : k);
    mark_used(c);
    return true;
}

// Descriptors that take no repeat count.
bool compile_uncounted(compiler& c, int ch)
{
    switch (ch) {
    case '\'':
    case '"':
        return compile_quoted(c);
    case 'Q':
        ++c.pos;
        add(c, entry_kind::shared_form).sub_kind = shared_sub_kind::q;
        mark_used(c);
        return true;
    case 'T':
        ++c.pos;
        return compile_tab(c);
    case 'S':
        ++c.pos;
        if (next_is(c, 'P')) {
            add(c, entry_kind::plus_on);
        } else {
            next_is(c, 'S'); // S and SS are the same
            add(c, entry_kind::plus_off);
        }
        return true;
    case ':':
        ++c.pos;
        add(c, entry_kind::colon);
        return true;
    case '$':
    case '\\':
        ++c.pos;
        add(c, entry_kind::no_record_end);
        return true;
    case '+':
    case '-':
        ++c.pos;
        return compile_signed_scale(c, ch == '-');
    case 'H':
    case 'P':
        return fail(c, format_condition::count_missing);
    case end_of_text:
        return fail(c, format_condition::format_ended_early);
    default:
        return fail(c, format_condition::unexpected_character);
    }
}

// What a number in front of anything but a repeatable descriptor is.
bool misplaced_count(compiler& c, int ch)
{
    switch (ch) {
    case 'Q':
    case '\'':
    case '"':
    case 'T':
    case 'S':
    case ':':
    case '$':
    case '\\':
    case ')':
    case '+':
    case '-':
    case '.':
        return fail(c, format_condition::repeat_not_allowed);
    case end_of_text:
        return fail(c, format_condition::format_ended_early);
    default:
        return fail(c, format_condition::unexpected_character);
    }
}

// One descriptor, with or without a repeat count in front.
bool compile_descriptor(compiler& c)
{
    int repeat = no_repeat;
    int ch = peek(c);
    if (is_digit(ch)) {
        if (!take_number(c, repeat))
            return false;
        ch = peek(c);
    }
    bool counted = repeat != no_repeat;
    switch (ch) {
    case 'X':
        ++c.pos;
        add(c, entry_kind::tab_right).w = counted ? repeat : 1;
        mark_used(c);
        return true;
    case 'H':
    case 'P':
        if (!counted)
            return fail(c, format_condition::count_missing);
        ++c.pos;
        if (ch == 'H')
            return compile_hollerith(c, repeat);
        add(c, entry_kind::scale_factor, repeat);
        mark_used(c);
        return true;
    case 'A':
        ++c.pos;
        if (is_digit(peek(c))) {
            int w = 0;
            if (!take_number(c, w))
                return false;
            add(c, entry_kind::a, repeat).w = w;
        } else {
            add(c, entry_kind::a, repeat);
        }
        mark_used(c);
        return true;
    case 'L': {
        ++c.pos;
        int w = 0;
        if (!required_number(c, w))
            return false;
        add(c, entry_kind::l, repeat).w = w;
        mark_used(c);
        return true;
    }
    case 'I':
        ++c.pos;
        return compile_i(c, repeat);
    case 'F':
        ++c.pos;
        return compile_real(c, entry_kind::f, repeat, false);
    case 'D':
        ++c.pos;
        return compile_real(c, entry_kind::d, repeat, false);
    case 'G':
        ++c.pos;
        return compile_real(c, entry_kind::g, repeat, true);
    case 'E':
        ++c.pos;
        if (next_is(c, 'N'))
            return compile_engineering(c, shared_sub_kind::en, repeat);
        if (next_is(c, 'S'))
            return compile_engineering(c, shared_sub_kind::es, repeat);
        return compile_real(c, entry_kind::e, repeat, true);
    case 'Z':
        ++c.pos;
        return compile_bits(c, entry_kind::z, shared_sub_kind::none, repeat);
    case 'O':
        ++c.pos;
        return compile_bits(c, entry_kind::shared_form, shared_sub_kind::o, repeat);
    case 'B': {
        ++c.pos;
        int next = peek(c);
        if (next == 'N' || next == 'Z') {
            if (counted)
                return fail(c, format_condition::repeat_not_allowed);
            ++c.pos;
            add(c, next == 'N' ? entry_kind::blanks_ignored : entry_kind::blanks_zero);
            return true;
        }
        return compile_bits(c, entry_kind::shared_form, shared_sub_kind::b, repeat);
    }
    case '(':
        ++c.pos;
        return compile_group(c, repeat);
    case '/':
        ++c.pos;
        add(c, entry_kind::record_end, repeat);
        mark_used(c);
        return true;
    default:
        return counted ? misplaced_count(c, ch) : compile_uncounted(c, ch);
    }
}

void add_end(compiler& c)
{
    auto index = static_cast<int>(c.out.entries.size());
    add(c, entry_kind::end, c.reversion_used ? index - c.reversion_entry : 0);
}

void compile_entries(std::string_view text, compiled_format& out)
{
    out.entries.clear();
    out.text.clear();
    compiler c{text, 0, out};
    if (peek(c) != '(') {
        fail(c, format_condition::no_opening_parenthesis);
        return;
    }
    ++c.pos;
    // One optional comma after each descriptor, also after an inner "(", never after
    // the outer one.
    bool comma_allowed = false;
    for (;;) {
        int ch = peek(c);
        if (ch == ',') {
            if (!comma_allowed) {
                fail(c, format_condition::unexpected_character);
                return;
            }
            ++c.pos;
            comma_allowed = false;
            continue;
        }
        comma_allowed = true;
        if (ch == ')') {
            ++c.pos;
            if (c.depth == 0) {
                add_end(c); // the text after the final ")" is never looked at
                return;
            }
            --c.depth;
            add(c, entry_kind::group_end);
            continue;
        }
        if (!compile_descriptor(c))
            return;
    }
}

} // namespace

void compile_format(std::string_view text, compiled_format& out)
{
    compile_entries(text, out);
    plan_format(out);
}

} // namespace recio
