// Formatted output editing: each item edited once into its field. A format whose
// record is laid out as a line has the line copied into the room the unit's buffer
// gives and its items edited into their fields there; any other format is walked by
// the cursor, each field put with one put_chars, blanks of right-justification and X
// moves only counted (put_chars writes them in front of the next characters). Both
// place an item by edit_field.
#include "recio/items/editors.hpp"
#include "recio/text/edit.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

namespace recio {

namespace {

using wide = edit_count;

// ---- type check ----------------------------------------------------------------

// An item type is its class: the same order, so the one is the other's number.
static_assert(static_cast<int>(item_type::text) == static_cast<int>(item_class::text) &&
              static_cast<int>(item_type::real4) == static_cast<int>(item_class::real) &&
              static_cast<int>(item_type::int4) == static_cast<int>(item_class::integer));
item_class class_of(item_type type) { return static_cast<item_class>(type); }

[[noreturn]] void type_mismatch(const transfer& on, item_class type)
{
    switch (type) {
    case item_class::real:
        transfer_error(on, 6206);
    case item_class::integer:
        transfer_error(on, 6207);
    case item_class::text:
        transfer_error(on, 6205);
    case item_class::logical:
        break;
    }
    transfer_error(on, 6208);
}

// ---- one item in its field -----------------------------------------------------

// What fills an item's field: `count` characters at `chars`, right-justified in it,
// or, when `limited` and they are more than the field's width (or than the edit area
// holds), asterisks. A text is never asterisks, nor an infinity or NaN, which fills
// its field exactly.
struct field_chars {
    const char* chars;
    wide count;
    bool limited;
};

// Characters an editor built in front of `end`, or their count alone when they are more
// than the edit area holds.
field_chars edited(char* end, wide count, bool limited)
{
    return {count <= edit_area_size ? end - count : end, count, limited};
}

// A non-text item shows its storage bytes in memory order, as many as the field has
// columns, in front of `end`; a text stays where it is.
field_chars text_field(const item_value& entry, int w, char* end)
{
    if (entry.type == item_type::text) {
        auto length = static_cast<wide>(entry.text.size());
        return {entry.text.data(), w > 0 ? std::min<wide>(length, w) : length, false};
    }
    char storage[4];
    if (entry.type == item_type::int4)
        std::memcpy(storage, &entry.int4, sizeof storage);
    else
        std::memcpy(storage, &entry.real4, sizeof storage);
    int length = w > 0 ? std::min(w, 4) : 4;
    std::memcpy(end - length, storage, static_cast<std::size_t>(length));
    return {end - length, length, false};
}

// The item's bits as bytes, most significant first (a text: its characters in order).
std::string_view item_bits(const item_value& entry, unsigned char (&bytes)[4])
{
    std::uint32_t bits = 0;
    if (entry.type == item_type::text)
        return entry.text;
    if (entry.type == item_type::int4)
        bits = static_cast<std::uint32_t>(entry.int4);
    else
        bits = std::bit_cast<std::uint32_t>(entry.real4);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (24 - 8 * i));
    return std::string_view(reinterpret_cast<const char*>(bytes), 4);
}

// What the format says to the editors of numbers besides their descriptor: the scale
// factor (P) and whether a plus sign is shown (SP).
struct number_form {
    int scale = 0;
    bool plus_signs = false;
};

number_form form_of(const format_cursor& cursor)
{
    return {cursor.scale_factor, cursor.plus_signs};
}

// edit_field for any descriptor but F.
field_chars edit_other_field(number_form form, const item_value& entry,
                             const format_descriptor& descriptor, char* end)
{
    int scale = form.scale;
    bool plus_signs = form.plus_signs;
    switch (descriptor.kind) {
    case entry_kind::e:
    case entry_kind::d:
    case entry_kind::g:
        return edited(end, edit_e(entry.real4, descriptor, scale, plus_signs, end), true);
    case entry_kind::a:
        return text_field(entry, descriptor.w, end);
    case entry_kind::i:
        return edited(end, edit_i(entry.int4, descriptor, plus_signs, end), true);
    case entry_kind::shared_form:
        if (edits_reals(descriptor))
            return edited(end, edit_e(entry.real4, descriptor, scale, plus_signs, end), true);
        if (!edits_bits(descriptor))
            break;
        [[fallthrough]];
    case entry_kind::z: {
        unsigned char bytes[4];
        wide n = edit_bits(item_bits(entry, bytes), descriptor, end);
        return edited(end, n, descriptor.w > 0 || n > edit_area_size);
    }
    default:
        break;
    }
    return {end, 0, false};
}

// The type-checked item by its descriptor, its characters in front of `end`, the end
// of an edit area (edit.hpp). F, the descriptor of most fields, comes first; the rest
// are a call apart. No item type of the logical class exists, so the type check lets
// no L through.
field_chars edit_field(number_form form, const item_value& entry,
                       const format_descriptor& descriptor, char* end)
{
    if (descriptor.kind == entry_kind::f)
        return edited(end, edit_f(entry.real4, descriptor, form.scale, form.plus_signs, end), true);
    return edit_other_field(form, entry, descriptor, end);
}

// ---- the cursor walk -----------------------------------------------------------

// Puts `count` copies of `fill`: one put_chars for any field the edit area can hold.
void put_fill(transfer& on, char fill, int count)
{
    char chunk[edit_area_size];
    std::memset(chunk, fill, sizeof chunk);
    do {
        int take = std::min(count, edit_area_size);
        put_chars(on, take, chunk);
        count -= take;
    } while (count > 0);
}

// The item's field of width w (w 0: no field limit), after the blanks owed.
void put_field(transfer& on, const format_cursor& cursor, const item_value& entry,
               const format_descriptor& descriptor)
{
    int w = descriptor.w;
    if (w > edit_area_size && edits_reals(descriptor)) {
        if (special_value special = special_of(entry.real4); special != special_value::none) {
            // Exactly w characters, more than the edit area: the text, then points.
            std::string_view text = special_text(special);
            put_chars(on, static_cast<int>(text.size()), text.data());
            put_fill(on, '.', w - static_cast<int>(text.size()));
            return;
        }
    }
    char area[edit_area_size];
    field_chars field = edit_field(form_of(cursor), entry, descriptor, area + edit_area_size);
    if (field.limited && (field.count > w || field.count > edit_area_size)) {
        put_fill(on, '*', w);
        return;
    }
    if (w > field.count)
        on.pending_blanks = clamp_columns(on.pending_blanks + (w - field.count));
    put_chars(on, static_cast<int>(field.count), field.chars);
}

wide current_column(const transfer& on) { return wide{on.record_column} + on.pending_blanks; }

void output_record_end(transfer& on)
{
    on.pending_blanks = 0;
    return_to_extent(on);
    end_record(on);
}

// What the format cursor does for an output statement.
class output_actions final : public format_actions {
public:
    explicit output_actions(transfer& on) : on_(on) {}

    void literal(const char* characters, int count) override { put_chars(on_, count, characters); }
    void tab_right(int columns) override
    {
        if (on_.positioned)
            move_to_column(on_, current_column(on_) + columns);
        else
            on_.pending_blanks = clamp_columns(wide{on_.pending_blanks} + columns);
    }
    void tab_to(int column) override { move_to_column(on_, column - 1); }
    void tab_left(int columns) override
    {
        move_to_column(on_, std::max<wide>(current_column(on_) - columns, 0));
        on_.positioned = true;
    }
    void record_end() override { output_record_end(on_); }

private:
    [[noreturn]] void fail(int number) override { transfer_error(on_, number); }
    transfer& on_;
};

// Cold: every format of the programs has a line, so the walk is the way rarely taken;
// apart, it no longer makes the line's way set up the frame its actions need (32
// instructions a record of solar-table, measured).
[[gnu::cold]] void write_by_walk(transfer& on, const compiled_format& format, format_cursor& cursor,
                                 std::span<const item_value> items)
{
    output_actions actions(on);
    format_walk walk{format, cursor, actions};
    for (const item_value& entry : items) {
        item_class type = class_of(entry.type);
        const format_descriptor& descriptor = next_data_descriptor(walk, type);
        if (!edits_class(type, descriptor))
            type_mismatch(on, type);
        put_field(on, cursor, entry, descriptor);
    }
    finish_format(walk);
    if (cursor.no_record_end) {
        return_to_extent(on); // the next statement goes on from the record's end
        return;
    }
    // Blanks from X that no character followed are never written.
    on.pending_blanks = 0;
    output_record_end(on);
}

// ---- the line: every column known ----------------------------------------------

// For no more items than the line has fields, the walk from a fresh cursor does what
// the line lays out: no reversion, and nothing in the format moves back in the record.
// The room for the line in the unit's buffer, or null when the walk must go instead:
// then the record is written out in blocks as the walk puts it.
char* room_for_line(transfer& on, const compiled_format& format, std::size_t items)
{
    const format_plan& plan = format.plan;
    if (!plan.lined || items > plan.fields.size())
        return nullptr;
    return reserve(on, static_cast<int>(plan.line.size()));
}

// Item `index` of a line that its field cannot edit: what the walk would have put by
// then is made part of the record, and the blanks owed up to the field.
[[noreturn]] void line_mismatch(transfer& on, const format_plan& plan, std::ptrdiff_t index,
                                item_class type)
{
    int put_end = plan.line_ends[static_cast<std::size_t>(index)];
    if (put_end > 0)
        commit(on, put_end);
    on.pending_blanks = plan.fields[static_cast<std::size_t>(index)].column - std::max(put_end, 0);
    type_mismatch(on, type);
}

// The plan's line in `line`, the room the unit's buffer gave for it, with the items
// edited into their fields; what the walk would have put by then is made part of the
// record, before a type mismatch is raised and at the end. The walk owes the blanks
// after the last column it put (pending_blanks is 0 to begin with).
void write_by_line(transfer& on, const compiled_format& format, std::span<const item_value> items,
                   char* line)
{
    const format_plan& plan = format.plan;
    char area[edit_area_size];
    if (!plan.line.empty())
        std::memcpy(line, plan.line.data(), plan.line.size());
    const plan_field* field = plan.fields.data();
    char* area_end = area + edit_area_size;
    for (const item_value& entry : items) {
        const format_descriptor& descriptor = field->descriptor;
        item_class type = class_of(entry.type);
        if ((field->classes & (1u << static_cast<unsigned>(type))) == 0)
            line_mismatch(on, plan, field - plan.fields.data(), type);
        // A line has no P and no SP: its numbers have no scale factor and no plus sign.
        field_chars chars = edit_field(number_form{}, entry, descriptor, area_end);
        int w = descriptor.w;
        char* at = line + field->column;
        if (chars.limited && chars.count > w)
            std::memset(at, '*', static_cast<std::size_t>(w));
        else
            copy_bytes(at + w - chars.count, chars.chars, static_cast<int>(chars.count));
        ++field;
    }
    int put_end = plan.line_ends[items.size()];
    if (put_end > 0)
        commit(on, put_end);
    // Blanks from X that no character followed are never written; the record stands at
    // its end.
    end_record(on);
}

} // namespace

void format_write(transfer& on, const compiled_format& format, format_cursor& cursor,
                  std::span<const item_value> items)
{
    if (char* line = room_for_line(on, format, items.size()))
        write_by_line(on, format, items, line);
    else
        write_by_walk(on, format, cursor, items);
}

} // namespace recio
