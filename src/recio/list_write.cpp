// List-directed output: the layout of items without a format text. Its numbers come
// from the formatted editors with widths and forms of its own.
#include "recio/editors.hpp"
#include "recio/text/edit.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace recio {

namespace {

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

void put_text(transfer& on, list_layout& layout, std::string_view text)
{
    if (on.pending_blanks != 1)
        on.pending_blanks = 0;
    while (!text.empty()) {
        int length = static_cast<int>(text.size());
        if (length < layout.room) {
            put_chars(on, length, text.data());
            layout.room -= length;
            break;
        }
        put_chars(on, layout.room, text.data());
        text.remove_prefix(static_cast<std::size_t>(layout.room));
        end_record(on);
        layout.room = list_record_room;
        on.pending_blanks = 1;
    }
    layout.after_number = false;
}

int field_length(const list_layout& layout, int width)
{
    return width + (layout.after_number ? 1 : 0);
}

void put_number(transfer& on, list_layout& layout, const number_text& text, int width)
{
    int field = field_length(layout, width);
    layout.after_number = true;
    on.pending_blanks += field - text.count;
    if (field >= layout.room) {
        int blanks = on.pending_blanks;
        end_record(on);
        layout.room = list_record_room;
        // The field's first blank is the new record's leading blank; a field
        // with none gets one.
        on.pending_blanks = blanks > 0 ? blanks : 1;
    }
    put_chars(on, text.count, text.chars);
    layout.room -= field;
}

// A number's field of `field` columns, its characters as two words, straight into the
// unit's buffer as put_chars would place them: the blanks owed and those in front of
// the characters, then the characters. Both words are stored whole, so this is only
// for a record that ends where it is written, with room for 16 blanks and 16 bytes; false,
// having placed nothing, otherwise.
bool place_field_words(transfer& on, const number_words& chars, int field)
{
    constexpr std::uint64_t eight_blanks = 0x2020202020202020;
    unit_record& unit = *on.unit;
    int blanks = on.pending_blanks + field - chars.count;
    if (chars.count == 0 || blanks > 16 || unit.buffer_size - unit.position < 32 ||
        on.record_column != on.record_extent)
        return false;
    char* at = unit.buffer.get() + unit.position;
    std::memcpy(at, &eight_blanks, 8);
    std::memcpy(at + 8, &eight_blanks, 8);
    std::memcpy(at + blanks, &chars.low, 8);
    std::memcpy(at + blanks + 8, &chars.high, 8);
    int placed = blanks + chars.count;
    unit.position += placed;
    unit.state.data_pending = true;
    on.pending_blanks = 0;
    on.record_column += placed;
    on.record_extent = on.record_column;
    return true;
}

// One item, into as many records as it takes.
void put_item(transfer& on, list_layout& layout, const item_value& entry)
{
    switch (entry.type) {
    case item_type::text:
        put_text(on, layout, entry.text);
        break;
    case item_type::int4:
        put_number(on, layout, integer_text(entry.int4), integer_width);
        break;
    case item_type::real4:
        put_number(on, layout, real_text(entry.real4), real_width);
        break;
    }
}

} // namespace

void list_begin(transfer& on, list_layout& layout)
{
    layout = list_layout{};
    on.pending_blanks = 1;
}

bool list_place_text(transfer& on, list_layout& layout, const char* characters, int length)
{
    if (length >= layout.room)
        return false;
    if (on.pending_blanks != 1)
        on.pending_blanks = 0;
    if (length > 0) {
        put_chars(on, length, characters);
        layout.room -= length;
    }
    layout.after_number = false;
    return true;
}

bool list_place_real(transfer& on, list_layout& layout, float value)
{
    int field = field_length(layout, real_width);
    if (field >= layout.room)
        return false;
    number_words chars = edit_list_real_words(value);
    if (!place_field_words(on, chars, field)) {
        put_number(on, layout, real_text(value), real_width);
        return true;
    }
    layout.after_number = true;
    layout.room -= field;
    return true;
}

bool list_place_int(transfer& on, list_layout& layout, std::int32_t value)
{
    int field = field_length(layout, integer_width);
    if (field >= layout.room)
        return false;
    number_words chars = edit_list_integer_words(value);
    if (!place_field_words(on, chars, field)) {
        put_number(on, layout, integer_text(value), integer_width);
        return true;
    }
    layout.after_number = true;
    layout.room -= field;
    return true;
}

void list_write(transfer& on, list_layout& layout, std::span<const item_value> items)
{
    for (const item_value& entry : items)
        put_item(on, layout, entry);
    end_record(on);
}

void list_write(transfer& on, std::span<const item_value> items)
{
    list_layout layout;
    list_begin(on, layout);
    list_write(on, layout, items);
}

} // namespace recio
