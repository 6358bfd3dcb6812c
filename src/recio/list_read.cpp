// List-directed input: values are scanned character by character from the console
// input record and converted once, when they end.
#include "recio/editors.hpp"
#include "recio/statement.hpp"
#include "recio/text/convert.hpp"
#include "recio/units/console_input.hpp"

#include <algorithm>
#include <cstring>

namespace recio {

namespace {

constexpr char blank = ' ';
std::string_view value_text(const list_read_state& state)
{
    return {state.value_text, static_cast<std::size_t>(state.value_length)};
}

void append(statement_record& statement, int c)
{
    list_read_state& state = statement.list_read;
    // The conversion wants a byte after the text, so 259 characters is the most.
    if (state.value_length >= value_text_size - 1)
        statement_error(statement, 6103);
    state.value_text[state.value_length++] = static_cast<char>(c);
}

// Wraps like the 32-bit counter it is: a count of -2147483648 leaves 2147483647.
std::int32_t one_less(std::int32_t count)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) - 1u);
}

void take_repeat_count(statement_record& statement)
{
    list_read_state& state = statement.list_read;
    std::int32_t count = 0;
    if (int error = repeat_count_from_text(value_text(state), count))
        statement_error(statement, error);
    if (state.repeat_remaining != 0)
        statement_error(statement, 6503);
    if (count == 0)
        statement_error(statement, 6502);
    state.repeat_remaining = one_less(count);
    state.value_length = 0;
}

// A character of a quoted value; true once the closing quote has been met. A doubled
// quote stands for one quote character.
bool quoted_character(statement_record& statement, int c)
{
    list_read_state& state = statement.list_read;
    if (c != static_cast<unsigned char>(state.quote) || fetch_character(statement.record) == c) {
        append(statement, c);
        return false;
    }
    put_back(statement.record);
    state.last_separator = blank;
    return true;
}

// A character outside quotes; true when it ends the value.
bool plain_character(statement_record& statement, int c)
{
    list_read_state& state = statement.list_read;
    bool empty = state.value_length == 0;
    bool parenthesised = state.mode == scan_mode::parenthesised;
    switch (c) {
    case ' ':
    case '\t':
        if ((empty && state.repeat_remaining == 0) || parenthesised)
            return false;
        state.last_separator = blank;
        return true;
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
        state.quote = static_cast<char>(c);
        return false;
    case '*':
        take_repeat_count(statement);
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
    append(statement, c);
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

// The bytes in hand that plain_character would append one by one, appended at once;
// the byte that would raise F6103 is left for it. Values are short: a loop copies them.
void take_plain_run(statement_record& statement)
{
    list_read_state& state = statement.list_read;
    std::string_view bytes = bytes_in_hand(statement.record);
    std::size_t room = static_cast<std::size_t>(value_text_size - 1 - state.value_length);
    std::size_t limit = std::min(bytes.size(), room);
    char* to = state.value_text + state.value_length;
    std::size_t n = 0;
    for (; n < limit && !stops_plain_run(bytes[n]); ++n)
        to[n] = bytes[n];
    state.value_length += static_cast<int>(n);
    skip_bytes(statement.record, static_cast<int>(n));
}

// Scans one value into the value text, up to and including what ends it.
void scan_value(statement_record& statement)
{
    list_read_state& state = statement.list_read;
    transfer& on = statement.record;
    state.value_length = 0;
    state.mode = scan_mode::plain;
    for (;;) {
        if (state.mode == scan_mode::plain)
            take_plain_run(statement);
        int c = fetch_character(on);
        if (c == '\r' || c == '\n') {
            put_back(on);
            finish_record(on);
            if (state.mode == scan_mode::quoted) {
                (void)fetch_character(on); // the first character of the next record
                continue;
            }
            if (state.value_length > 0)
                state.record_finished = true;
            c = blank;
        }
        bool ended = state.mode == scan_mode::quoted ? quoted_character(statement, c)
                                                     : plain_character(statement, c);
        if (ended)
            return;
    }
}

// The usual value of a real item, the way a number is typed: plain bytes up to the
// record end, all in hand. Their text, or an empty one when the value is anything else
// (the scan then takes it from the same place: nothing has been taken).
std::string_view plain_value_to_record_end(statement_record& statement)
{
    transfer& on = statement.record;
    if (bytes_in_hand(on).empty()) {
        (void)fetch_character(on); // reads the record, as the scan's first byte would
        put_back(on);
    }
    std::string_view bytes = bytes_in_hand(on);
    // The scan lets a value fill the value text, and no more.
    std::size_t limit = std::min(bytes.size(), static_cast<std::size_t>(value_text_size - 1));
    std::size_t n = 0;
    while (n < limit && !stops_plain_run(bytes[n]))
        ++n;
    if (n == 0 || n == bytes.size() || (bytes[n] != '\n' && bytes[n] != '\r'))
        return {};
    return bytes.substr(0, n);
}

// A real item whose value is such plain text: converted where it lies, then the
// value's bytes and its record are taken as the scan takes them, before any error of
// the conversion. The value text is not filled: the next value is scanned anew.
void plain_real_to_record_end(statement_record& statement, std::string_view text, float& value)
{
    list_read_state& state = statement.list_read;
    transfer& on = statement.record;
    int error = real_from_text(text, value);
    state.value_length = static_cast<int>(text.size());
    state.mode = scan_mode::plain;
    skip_bytes(on, static_cast<int>(text.size()));
    finish_record(on);
    state.record_finished = true;
    state.last_separator = blank;
    if (error != 0)
        statement_error(statement, error);
}

// The next value of the statement into the value text; false for a null value.
bool next_value(statement_record& statement)
{
    list_read_state& state = statement.list_read;
    if (state.repeat_remaining != 0) {
        state.repeat_remaining = one_less(state.repeat_remaining);
    } else {
        if (state.last_separator == '/')
            return false;
        scan_value(statement);
    }
    return state.value_length > 0;
}

} // namespace

void list_read_begin(statement_record& statement)
{
    list_read_state& state = statement.list_read;
    state.last_separator = ',';
    state.repeat_remaining = 0;
    state.record_finished = false;
    state.value_length = 0;
    state.mode = scan_mode::plain;
    state.quote = 0;
}

void list_read_real4(statement_record& statement, float& value)
{
    const list_read_state& fresh = statement.list_read;
    if (fresh.repeat_remaining == 0 && fresh.last_separator != '/') {
        std::string_view text = plain_value_to_record_end(statement);
        if (!text.empty()) {
            plain_real_to_record_end(statement, text, value);
            return;
        }
    }
    list_read_real4_scanned(statement, value);
}

[[gnu::noinline]] void list_read_real4_scanned(statement_record& statement, float& value)
{
    if (!next_value(statement))
        return;
    const list_read_state& state = statement.list_read;
    if (state.mode != scan_mode::plain)
        statement_error(statement, 6504);
    if (int error = real_from_text(value_text(state), value))
        statement_error(statement, error);
}

void list_read_text(statement_record& statement, char* text, int length)
{
    if (!next_value(statement))
        return;
    const list_read_state& state = statement.list_read;
    int count = std::min(length, state.value_length);
    // A text of length 0 may come without storage.
    if (count > 0)
        std::memcpy(text, state.value_text, static_cast<std::size_t>(count));
    std::fill(text + count, text + length, blank);
}

void list_read_end(statement_record& statement)
{
    if (!statement.list_read.record_finished)
        finish_record(statement.record);
}

} // namespace recio
