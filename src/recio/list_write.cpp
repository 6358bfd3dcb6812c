// List-directed output: the layout of items without a format text. Its numbers come
// from the formatted editors with widths and forms of its own.
#include "recio/editors.hpp"
#include "recio/text/edit.hpp"

#include <charconv>

namespace recio {

namespace {

constexpr int record_room = 79;
constexpr int integer_width = 11;
constexpr int real_width = 15;

// A number's characters, built in a scratch area of its own.
struct number_text {
    char chars[32]; // a list-directed number has at most 16
    int count = 0;
};

number_text integer_text(std::int32_t value)
{
    number_text text;
    text.count =
        static_cast<int>(std::to_chars(text.chars, text.chars + 16, value).ptr - text.chars);
    return text;
}

number_text real_text(float value)
{
    number_text text;
    text.count = edit_list_real(value, text.chars);
    return text;
}

struct list_state {
    transfer& on;
    int room = record_room;
    bool after_number = false;
};

void put_text(list_state& state, std::string_view text)
{
    transfer& on = state.on;
    if (on.pending_blanks != 1)
        on.pending_blanks = 0;
    while (!text.empty()) {
        int length = static_cast<int>(text.size());
        if (length < state.room) {
            put_chars(on, length, text.data());
            state.room -= length;
            break;
        }
        put_chars(on, state.room, text.data());
        text.remove_prefix(static_cast<std::size_t>(state.room));
        end_record(on);
        state.room = record_room;
        on.pending_blanks = 1;
    }
    state.after_number = false;
}

void put_number(list_state& state, const number_text& text, int width)
{
    transfer& on = state.on;
    int field = width + (state.after_number ? 1 : 0);
    state.after_number = true;
    on.pending_blanks += field - text.count;
    if (field >= state.room) {
        int blanks = on.pending_blanks;
        end_record(on);
        state.room = record_room;
        // The field's first blank is the new record's leading blank; a field
        // with none gets one.
        on.pending_blanks = blanks > 0 ? blanks : 1;
    }
    put_chars(on, text.count, text.chars);
    state.room -= field;
}

} // namespace

void list_write(transfer& on, std::span<const item_value> items)
{
    list_state state{on};
    on.pending_blanks = 1;
    for (const item_value& entry : items) {
        switch (entry.type) {
        case item_type::text:
            put_text(state, entry.text);
            break;
        case item_type::int4:
            put_number(state, integer_text(entry.int4), integer_width);
            break;
        case item_type::real4:
            put_number(state, real_text(entry.real4), real_width);
            break;
        }
    }
    end_record(on);
}

} // namespace recio
