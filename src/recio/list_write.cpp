#include "recio/list_write.hpp"

#include "recio/decimal.hpp"
#include "recio/records.hpp"

#include <charconv>

namespace recio {

namespace {

constexpr int record_room = 79;
constexpr int integer_width = 11;
constexpr int real_width = 15;
constexpr int real_digits = 7;
constexpr int special_length = 13;

// A number's characters, built in a scratch area of its own.
struct number_text {
    char chars[16];
    int count = 0;

    void add(char c) { chars[count++] = c; }
};

number_text integer_text(std::int32_t value)
{
    number_text text;
    text.count =
        static_cast<int>(std::to_chars(text.chars, text.chars + 16, value).ptr - text.chars);
    return text;
}

number_text special_real_text(special_value special)
{
    // A signalling NaN shows as any other NaN here.
    if (special == special_value::signalling_nan)
        special = special_value::quiet_nan;
    number_text text;
    for (char c : special_text(special))
        text.add(c);
    while (text.count < special_length)
        text.add('.');
    return text;
}

number_text real_text(float value)
{
    decimal_expansion expansion = expand_real4(value);
    if (expansion.special != special_value::none)
        return special_real_text(expansion.special);

    int exponent = expansion.exponent;
    bool fixed = exponent >= 1 && exponent <= real_width - 6 - 2;
    if (round_digits(expansion.digits, expansion.count, real_digits))
        ++exponent;
    auto digit = [&](int i) { return i < expansion.count ? expansion.digits[i] : '0'; };

    number_text text;
    if (expansion.negative)
        text.add('-');
    if (fixed) {
        int i = 0;
        for (; i < exponent; ++i)
            text.add(digit(i));
        text.add('.');
        for (int end = i + 6; i < end; ++i)
            text.add(i < real_digits ? digit(i) : '0');
        return text;
    }
    text.add(digit(0));
    text.add('.');
    for (int i = 1; i < real_digits; ++i)
        text.add(digit(i));
    int shown = value == 0.0f ? 0 : exponent - 1;
    text.add('E');
    text.add(shown < 0 ? '-' : '+');
    if (shown < 0)
        shown = -shown;
    text.add(static_cast<char>('0' + shown / 10));
    text.add(static_cast<char>('0' + shown % 10));
    return text;
}

void put_text(statement_record& statement, std::string_view text)
{
    list_write_state& state = statement.list_write;
    if (statement.pending_blanks != 1)
        statement.pending_blanks = 0;
    while (!text.empty()) {
        int length = static_cast<int>(text.size());
        if (length < state.room) {
            put_chars(statement, length, text.data());
            state.room -= length;
            break;
        }
        put_chars(statement, state.room, text.data());
        text.remove_prefix(static_cast<std::size_t>(state.room));
        end_record(statement);
        state.room = record_room;
        statement.pending_blanks = 1;
    }
    state.after_number = false;
}

void put_number(statement_record& statement, const number_text& text, int width)
{
    list_write_state& state = statement.list_write;
    int field = width + (state.after_number ? 1 : 0);
    state.after_number = true;
    statement.pending_blanks += field - text.count;
    if (field >= state.room) {
        int blanks = statement.pending_blanks;
        end_record(statement);
        state.room = record_room;
        // The field's first blank is the new record's leading blank; a field
        // with none gets one.
        statement.pending_blanks = blanks > 0 ? blanks : 1;
    }
    put_chars(statement, text.count, text.chars);
    state.room -= field;
}

} // namespace

void list_write(statement_record& statement)
{
    statement.list_write.room = record_room;
    statement.list_write.after_number = false;
    statement.pending_blanks = 1;
    for (const item& entry : statement.items) {
        switch (entry.type) {
        case item_type::text:
            put_text(statement, item_text(statement, entry));
            break;
        case item_type::int4:
            put_number(statement, integer_text(entry.int4), integer_width);
            break;
        case item_type::real4:
            put_number(statement, real_text(entry.real4), real_width);
            break;
        }
    }
    end_record(statement);
}

} // namespace recio
