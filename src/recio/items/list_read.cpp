// List-directed input: values are scanned from the record in hand, the bytes that
// only join a value taken as a run, and converted once, when they end.
#include "recio/items/editors.hpp"
#include "recio/text/convert.hpp"
#include "recio/units/console_input.hpp"
#include "runtime/characters.hpp"

#include <algorithm>
#include <cstring>

namespace recio {

namespace {

constexpr char blank = ' ';

std::string_view value_text(const list_read_state& state) { return state.value_text; }

// What a real's text is made of: digits, a point, signs and exponent letters.
bool number_byte(char c)
{
    return runtime::is_digit(c) || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e' ||
           c == 'D' || c == 'd';
}

// A value of any length is read, but a long one only while it can still be a number:
// anything else there is no real (F6103) and would only fill memory, as a stream of
// zero bytes would.
void refuse_long_non_number(const transfer& on, const list_read_state& state, char c)
{
    if (state.value_text.size() >= longest_any_value && !number_byte(c))
        transfer_error(on, 6103);
}

void append(const transfer& on, list_read_state& state, char c)
{
    refuse_long_non_number(on, state, c);
    state.value_text += c;
}

// Wraps like the 32-bit counter it is: a count of -2147483648 leaves 2147483647.
std::int32_t one_less(std::int32_t count)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) - 1u);
}

void take_repeat_count(const transfer& on, list_read_state& state)
{
    std::int32_t count = 0;
    if (int error = repeat_count_from_text(value_text(state), count))
        transfer_error(on, error);
    if (state.repeat_remaining != 0)
        transfer_error(on, 6503);
    if (count == 0)
        transfer_error(on, 6502);
    state.repeat_remaining = one_less(count);
    state.value_text.clear();
}

// A character of a quoted value, taken from the record; true once the closing quote
// has been met. A doubled quote stands for one quote character: the byte after a quote
// is looked at, and taken only when it is the second quote.
bool quoted_character(transfer& on, list_read_state& state, char c)
{
    if (c != state.quote) {
        append(on, state, c);
        return false;
    }
    if (record_in_hand(on)[0] == c) {
        take_from_record(on, 1);
        append(on, state, c);
        return false;
    }
    state.last_separator = blank;
    return true;
}

// A blank, a tab or a record end outside quotes: true when it ends the value. Blanks
// before a value (not after a repeat count) and inside parentheses do not.
bool blank_ends_value(list_read_state& state)
{
    if ((state.value_text.empty() && state.repeat_remaining == 0) ||
        state.mode == scan_mode::parenthesised)
        return false;
    state.last_separator = blank;
    return true;
}

// A character outside quotes; true when it ends the value.
bool plain_character(const transfer& on, list_read_state& state, char c)
{
    bool empty = state.value_text.empty();
    bool parenthesised = state.mode == scan_mode::parenthesised;
    switch (c) {
    case ' ':
    case '\t':
        return blank_ends_value(state);
    case '(':
        if (!empty)
            break;
        state.mode = scan_mode::parenthesised;
        return false;
    case ')':
        if (!parenthesised)
            break;
        state.last_separator = blank;
        return true;
    case '\'':
    case '"':
        if (!empty)
            break;
        state.mode = scan_mode::quoted;
        state.quote = c;
        return false;
    case '*':
        take_repeat_count(on, state);
        return false;
    case ',':
        // A comma after a blank separator belongs to that same separator.
        if (empty && state.last_separator == blank && state.repeat_remaining == 0) {
            state.last_separator = ',';
            return false;
        }
        if (parenthesised)
            break;
        state.last_separator = ',';
        return true;
    case '/':
        state.last_separator = '/';
        return true;
    default:
        break;
    }
    append(on, state, c);
    return false;
}

// Outside quotes and parentheses every other byte only joins the value.
bool stops_plain_run(char c)
{
    switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '(':
    case ')':
    case '\'':
    case '"':
    case '*':
    case ',':
    case '/':
        return true;
    default:
        return false;
    }
}

// The bytes at the start of `bytes` that only join the value, appended; their count.
// A long value's byte that no number holds is left for plain_character, which raises
// F6103 for it.
std::size_t append_plain_run(list_read_state& state, std::string_view bytes)
{
    std::size_t n = 0;
    std::size_t length = state.value_text.size();
    while (n < bytes.size() && !stops_plain_run(bytes[n]) &&
           (length + n < longest_any_value || number_byte(bytes[n])))
        ++n;
    state.value_text.append(bytes.data(), n);
    return n;
}

// Scans one value into the value text from the record in hand, up to and including
// what ends it: a run of plain bytes at once, every other byte on its own. A record end
// stays in the record until the record is finished, and then counts as a blank (inside
// quotes the next record's first character is dropped instead).
void scan_value(transfer& on, list_read_state& state)
{
    state.value_text.clear();
    state.mode = scan_mode::plain;
    for (;;) {
        std::string_view bytes = record_in_hand(on);
        std::size_t used = state.mode == scan_mode::plain ? append_plain_run(state, bytes) : 0;
        if (used == bytes.size()) {
            take_from_record(on, static_cast<int>(used));
            continue;
        }
        char c = bytes[used];
        if (c == '\r' || c == '\n') {
            take_from_record(on, static_cast<int>(used));
            finish_record(on);
            if (state.mode == scan_mode::quoted) {
                (void)record_in_hand(on);
                take_from_record(on, 1);
                continue;
            }
            if (!state.value_text.empty())
                state.record_finished = true;
            if (blank_ends_value(state))
                return;
            continue;
        }
        take_from_record(on, static_cast<int>(used + 1));
        bool ended = state.mode == scan_mode::quoted ? quoted_character(on, state, c)
                                                     : plain_character(on, state, c);
        if (ended)
            return;
    }
}

// The next value of the statement into the value text; false for a null value.
bool next_value(transfer& on, list_read_state& state)
{
    if (state.repeat_remaining != 0) {
        state.repeat_remaining = one_less(state.repeat_remaining);
    } else {
        if (state.last_separator == '/')
            return false;
        scan_value(on, state);
    }
    return !state.value_text.empty();
}

// The usual value of a real item, the way a number is typed: plain bytes up to the
// record end, all in hand. Converted where it lies, then its bytes and its record are
// taken as the scan takes them, before any error of the conversion: the value text is
// not filled (the next value is scanned anew). False, with nothing taken, for any other
// value: the scan then takes it from the same place. Exact at any length: a long text
// the scan would refuse for a byte no number holds is no real here either (F6103).
bool plain_real_to_record_end(transfer& on, list_read_state& state, float& value)
{
    std::string_view bytes = record_in_hand(on); // reads the record, as the scan would
    std::size_t n = 0;
    while (n < bytes.size() && !stops_plain_run(bytes[n]))
        ++n;
    if (n == 0 || n == bytes.size() || (bytes[n] != '\n' && bytes[n] != '\r'))
        return false;
    int error = real_from_text(bytes.substr(0, n), value);
    state.mode = scan_mode::plain;
    take_from_record(on, static_cast<int>(n));
    finish_record(on);
    state.record_finished = true;
    state.last_separator = blank;
    if (error != 0)
        transfer_error(on, error);
    return true;
}

} // namespace

void list_read_begin(list_read_state& state)
{
    state.last_separator = ',';
    state.repeat_remaining = 0;
    state.record_finished = false;
    state.value_text.clear();
    state.mode = scan_mode::plain;
    state.quote = 0;
}

void list_read_real4(transfer& on, list_read_state& state, float& value, value_way way)
{
    if (way == value_way::in_place && state.repeat_remaining == 0 && state.last_separator != '/' &&
        plain_real_to_record_end(on, state, value))
        return;
    if (!next_value(on, state))
        return;
    if (state.mode != scan_mode::plain)
        transfer_error(on, 6504);
    if (int error = real_from_text(value_text(state), value))
        transfer_error(on, error);
}

void list_read_text(transfer& on, list_read_state& state, char* text, int length)
{
    if (!next_value(on, state))
        return;
    int count = static_cast<int>(
        std::min(static_cast<std::size_t>(std::max(length, 0)), state.value_text.size()));
    // A text of length 0 may come without storage.
    if (count > 0)
        std::memcpy(text, state.value_text.data(), static_cast<std::size_t>(count));
    std::fill(text + count, text + length, blank);
}

void list_read_end(transfer& on, const list_read_state& state)
{
    if (!state.record_finished)
        finish_record(on);
}

} // namespace recio
