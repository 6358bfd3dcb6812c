// List-directed input: values are scanned character by character from the console
// input record and converted once, when they end.
#include "recio/list_read.hpp"

#include "recio/console_input.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

namespace recio {

namespace {

constexpr char blank = ' ';
constexpr int most_significant_digits = 24;
// The largest single-precision value plus one double-precision unit in the last place.
constexpr double single_limit = 3.402823466385289e38;
// Far enough out that every such exponent overflows or underflows a double.
constexpr long long exponent_bound = 100000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }

// The value text as a decimal number: 0.digits x 10^point_exponent, times 10^exponent.
struct real_parts {
    bool negative = false;
    char digits[most_significant_digits] = {}; // the first significant digits only
    int digit_count = 0;
    long long point_exponent = 0;
    bool has_point = false;
    bool has_exponent = false;
    long long exponent = 0; // held within a bound beyond which nothing changes
};

// Mantissa: digits with at most one point, at least one digit. Leading zeros are not
// significant; digits past the first 24 only scale the value before the point and are
// dropped after it. Returns the index after the mantissa, or 0 when it has no digit.
std::size_t parse_mantissa(std::string_view text, std::size_t i, real_parts& parts)
{
    bool any_digit = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !parts.has_point) {
            parts.has_point = true;
            continue;
        }
        if (!is_digit(c))
            break;
        any_digit = true;
        if (c == '0' && parts.digit_count == 0) {
            if (parts.has_point)
                --parts.point_exponent;
            continue;
        }
        if (!parts.has_point)
            ++parts.point_exponent;
        if (parts.digit_count < most_significant_digits)
            parts.digits[parts.digit_count++] = c;
    }
    return any_digit ? i : 0;
}

// Exponent: E, e, D or d with an optional sign, or a sign alone; at least one digit.
bool parse_exponent(std::string_view text, std::size_t i, real_parts& parts)
{
    char letter = text[i];
    if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd')
        ++i;
    else if (!is_sign(letter))
        return false;
    bool negative = false;
    if (i < text.size() && is_sign(text[i]))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    long long exponent = 0;
    for (; i < text.size(); ++i) {
        if (!is_digit(text[i]))
            return false;
        exponent = std::min(exponent * 10 + (text[i] - '0'), exponent_bound);
    }
    parts.has_exponent = true;
    parts.exponent = negative ? -exponent : exponent;
    return true;
}

bool parse_real(std::string_view text, real_parts& parts)
{
    std::size_t i = 0;
    if (i < text.size() && is_sign(text[i]))
        parts.negative = text[i++] == '-';
    i = parse_mantissa(text, i, parts);
    if (i == 0)
        return false;
    return i == text.size() || parse_exponent(text, i, parts);
}

// The nearest double to 0.digits x 10^exponent (correctly rounded by from_chars).
double nearest_double(const real_parts& parts, long long exponent)
{
    exponent = std::clamp(exponent, -exponent_bound, exponent_bound);
    char text[8 + most_significant_digits + 24];
    char* end = text;
    *end++ = '0';
    *end++ = '.';
    std::memcpy(end, parts.digits, static_cast<std::size_t>(parts.digit_count));
    end += parts.digit_count;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, exponent).ptr;
    double value = 0;
    if (std::from_chars(text, end, value).ec == std::errc::result_out_of_range) {
        // from_chars says the same for both ends: below 1 it can only be underflow.
        if (exponent <= 0)
            return 0.0;
        statement_error(6102);
    }
    return value;
}

std::string_view value_text(const list_read_state& state)
{
    return {state.value_text, static_cast<std::size_t>(state.value_length)};
}

void append(list_read_state& state, int c)
{
    // The conversion wants a byte after the text, so 259 characters is the most.
    if (state.value_length >= value_text_size - 1)
        statement_error(6103);
    state.value_text[state.value_length++] = static_cast<char>(c);
}

// Wraps like the 32-bit counter it is: a count of -2147483648 leaves 2147483647.
std::int32_t one_less(std::int32_t count)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) - 1u);
}

void take_repeat_count(list_read_state& state)
{
    std::int32_t count = list_read_repeat_count(value_text(state));
    if (state.repeat_remaining != 0)
        statement_error(6503);
    if (count == 0)
        statement_error(6502);
    state.repeat_remaining = one_less(count);
    state.value_length = 0;
}

// A character of a quoted value; true once the closing quote has been met. A doubled
// quote stands for one quote character.
bool quoted_character(unit_record& unit, list_read_state& state, int c)
{
    if (c != static_cast<unsigned char>(state.quote) || fetch_character(unit) == c) {
        append(state, c);
        return false;
    }
    put_back(unit);
    state.last_separator = blank;
    return true;
}

// A character outside quotes; true when it ends the value.
bool plain_character(list_read_state& state, int c)
{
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
        take_repeat_count(state);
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
    append(state, c);
    return false;
}

// Scans one value into the value text, up to and including what ends it.
void scan_value(unit_record& unit, list_read_state& state)
{
    state.value_length = 0;
    state.mode = scan_mode::plain;
    for (;;) {
        int c = fetch_character(unit);
        if (c == '\r' || c == '\n') {
            put_back(unit);
            finish_record(unit);
            if (state.mode == scan_mode::quoted) {
                (void)fetch_character(unit); // the first character of the next record
                continue;
            }
            if (state.value_length > 0)
                state.record_finished = true;
            c = blank;
        }
        bool ended = state.mode == scan_mode::quoted ? quoted_character(unit, state, c)
                                                     : plain_character(state, c);
        if (ended)
            return;
    }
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
        scan_value(*statement.unit, state);
    }
    return state.value_length > 0;
}

int digit_value(char c)
{
    if (is_digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 36;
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
    if (!next_value(statement))
        return;
    const list_read_state& state = statement.list_read;
    if (state.mode != scan_mode::plain)
        statement_error(6504);
    value = real_from_text(value_text(state));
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
        finish_record(*statement.unit);
}

std::int32_t list_read_repeat_count(std::string_view text)
{
    if (text == "-2147483648")
        return INT32_MIN;
    // Read left to right; the first fault found is the one reported.
    bool signed_text = false;
    bool negative = false;
    bool radix = false;
    bool any_digit = false;
    long long base = 10;
    long long limit = INT32_MAX;
    long long value = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 0 && is_sign(c)) {
            signed_text = true;
            negative = c == '-';
            continue;
        }
        if (c == '#') {
            if (radix)
                statement_error(6302);
            if (signed_text)
                statement_error(6101); // a sign belongs to a decimal count only
            base = any_digit ? value : 16;
            if (base < 2 || base > 36)
                statement_error(6303);
            radix = true;
            any_digit = false;
            limit = UINT32_MAX;
            value = 0;
            continue;
        }
        int digit = digit_value(c);
        if (digit >= base)
            statement_error(6101);
        value = value * base + digit;
        any_digit = true;
        if (value > limit)
            statement_error(6100);
    }
    if (signed_text && !any_digit)
        statement_error(6101);
    if (radix)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<std::int32_t>(negative ? -value : value);
}

float real_from_text(std::string_view text, int implied_digits, int scale_factor)
{
    real_parts parts;
    if (!parse_real(text, parts))
        statement_error(6103);
    double magnitude = 0;
    if (parts.digit_count > 0) {
        long long exponent = parts.point_exponent;
        if (!parts.has_point)
            exponent -= implied_digits;
        exponent += parts.has_exponent ? parts.exponent : -static_cast<long long>(scale_factor);
        magnitude = nearest_double(parts, exponent);
    }
    if (magnitude > single_limit)
        statement_error(6104);
    double value = parts.negative ? -magnitude : magnitude;
    return static_cast<float>(value);
}

} // namespace recio
