// List-directed output: the layout of items without a format text. Its numbers come
// from the formatted editors with widths and forms of its own.
#include "recio/editors.hpp"
#include "recio/text/edit.hpp"

#include <cstdint>
#include <cstring>

namespace recio {

namespace {

constexpr int integer_width = 11;
constexpr int real_width = 15;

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

// A number right-justified in its field of `width` columns (and one more for the blank
// that separates it from a number before it), in a new record when the field would
// reach the end of this one.
void put_number(transfer& on, list_layout& layout, const list_field& number, int width)
{
    int field = field_length(layout, width);
    layout.after_number = true;
    on.pending_blanks += field - number.count;
    if (field >= layout.room) {
        int blanks = on.pending_blanks;
        end_record(on);
        layout.room = list_record_room;
        // The field's first blank is the new record's leading blank; a field
        // with none gets one.
        on.pending_blanks = blanks > 0 ? blanks : 1;
    }
    put_chars(on, number.count, number.begin());
    layout.room -= field;
}

// One item, into as many records as it takes.
void put_item(transfer& on, list_layout& layout, const item_value& entry)
{
    switch (entry.type) {
    case item_type::text:
        put_text(on, layout, entry.text);
        break;
    case item_type::int4:
        put_number(on, layout, edit_list_integer(entry.int4), integer_width);
        break;
    case item_type::real4:
        put_number(on, layout, edit_list_real(entry.real4), real_width);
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
    if (field_length(layout, real_width) >= layout.room)
        return false;
    put_number(on, layout, edit_list_real(value), real_width);
    return true;
}

bool list_place_int(transfer& on, list_layout& layout, std::int32_t value)
{
    if (field_length(layout, integer_width) >= layout.room)
        return false;
    put_number(on, layout, edit_list_integer(value), integer_width);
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
