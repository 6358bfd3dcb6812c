// Formatted output editing: each item edited once into its field. A format whose
// record is laid out as a line has its items edited into the line, which goes into the
// unit's buffer at once; any other format is walked by the cursor, each field put with
// one put_chars, blanks of right-justification and X moves only counted (put_chars
// writes them in front of the next characters). Both place an item by edit_field.
#include "recio/editors.hpp"
#include "recio/text/edit.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

namespace recio {

namespace {

using wide = edit_count;

// Keeps column arithmetic of absurd formats ("2147483647X" twice) inside an int.
int clamp_columns(wide columns)
{
    return static_cast<int>(std::clamp<wide>(columns, 0, INT_MAX / 2));
}

// ---- type check ----------------------------------------------------------------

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
bool edits_every_class(const format_descriptor& descriptor)
{
    return descriptor.kind == entry_kind::a || edits_bits(descriptor);
}

bool edits_class(item_class type, const format_descriptor& descriptor)
{
    switch (type) {
    case item_class::real:
        return edits_reals(descriptor) || edits_every_class(descriptor);
    case item_class::integer:
        return descriptor.kind == entry_kind::i || edits_every_class(descriptor);
    case item_class::text:
        return edits_every_class(descriptor);
    case item_class::logical:
        return descriptor.kind == entry_kind::l || edits_every_class(descriptor);
    }
    return false;
}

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

// edit_field for any descriptor but F.
field_chars edit_other_field(const format_cursor& cursor, const item_value& entry,
                             const format_descriptor& descriptor, char* end)
{
    int scale = cursor.scale_factor;
    bool plus_signs = cursor.plus_signs;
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
field_chars edit_field(const format_cursor& cursor, const item_value& entry,
                       const format_descriptor& descriptor, char* end)
{
    if (descriptor.kind == entry_kind::f)
        return edited(end,
                      edit_f(entry.real4, descriptor, cursor.scale_factor, cursor.plus_signs, end),
                      true);
    return edit_other_field(cursor, entry, descriptor, end);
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
    field_chars field = edit_field(cursor, entry, descriptor, area + edit_area_size);
    if (field.limited && (field.count > w || field.count > edit_area_size)) {
        put_fill(on, '*', w);
        return;
    }
    if (w > field.count)
        on.pending_blanks = clamp_columns(on.pending_blanks + (w - field.count));
    put_chars(on, static_cast<int>(field.count), field.chars);
}

// Moves the record position to `target` (0-based). Right of what the record holds
// the move is owed as blanks; inside it, the characters that follow replace what is
// there. Columns already handed to the sink cannot be gone back to.
void move_to(transfer& on, wide target)
{
    unit_record& unit = *on.unit;
    target = std::max<wide>(target, std::max(0, -on.record_start));
    if (target >= on.record_extent) {
        unit.position = on.record_start + on.record_extent;
        on.record_column = on.record_extent;
        on.pending_blanks = clamp_columns(target - on.record_extent);
    } else {
        unit.position = on.record_start + static_cast<int>(target);
        on.record_column = static_cast<int>(target);
        on.pending_blanks = 0;
        on.positioned = true;
    }
}

wide current_column(const transfer& on) { return wide{on.record_column} + on.pending_blanks; }

// Where the record really ends, after moves that went back into it.
void return_to_extent(transfer& on)
{
    on.unit->position = on.record_start + on.record_extent;
    on.record_column = on.record_extent;
}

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
            move_to(on_, current_column(on_) + columns);
        else
            on_.pending_blanks = clamp_columns(wide{on_.pending_blanks} + columns);
    }
    void tab_to(int column) override { move_to(on_, column - 1); }
    void tab_left(int columns) override
    {
        move_to(on_, std::max<wide>(current_column(on_) - columns, 0));
        on_.positioned = true;
    }
    void record_end() override { output_record_end(on_); }

private:
    [[noreturn]] void fail(int number) override { transfer_error(on_, number); }
    transfer& on_;
};

void write_by_walk(transfer& on, const compiled_format& format, format_cursor& cursor,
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

// What the walk would do from a fresh cursor, for no more items than the line has
// fields: no reversion, and nothing in the format moves back in the record.
bool follows_line(const transfer& on, const compiled_format& format, const format_cursor& cursor,
                  std::size_t items)
{
    const format_plan& plan = format.plan;
    return plan.lined && items <= plan.fields.size() && cursor.next_entry == 0 &&
           cursor.repeats_left == 0 && cursor.group_depth == 0 && !cursor.no_record_end &&
           !on.positioned && on.pending_blanks == 0;
}

// A file record of `length` columns at `line`, with room for its CR LF after them,
// copied into the unit's buffer at once when the buffer has room for the whole: the
// unit and the transfer are left as put_chars and end_record leave them for a record
// that starts the transfer.
bool put_file_record(transfer& on, char* line, int length)
{
    unit_record& unit = *on.unit;
    if (unit.kind != unit_kind::file || on.record_column != 0 || on.record_extent != 0 ||
        length + 2 > unit.buffer_size - unit.position)
        return false;
    line[length] = '\r';
    line[length + 1] = '\n';
    std::memcpy(unit.buffer.get() + unit.position, line, static_cast<std::size_t>(length) + 2);
    unit.position += length + 2;
    unit.state.data_pending = true;
    unit.complete_end = unit.position;
    on.record_start = unit.position;
    return true;
}

// Item `index` of a line that its field cannot edit: what the walk would have put by
// then is put, and the blanks owed up to the field.
[[noreturn]] void line_mismatch(transfer& on, const format_plan& plan, const char* line,
                                std::ptrdiff_t index, item_class type)
{
    int put_end = plan.line_ends[static_cast<std::size_t>(index)];
    if (put_end >= 0)
        put_chars(on, put_end, line);
    on.pending_blanks = plan.fields[static_cast<std::size_t>(index)].column - std::max(put_end, 0);
    type_mismatch(on, type);
}

// The plan's line with the items in their fields; what the walk would have put by
// then is put at once, before a type mismatch is raised and at the end. The walk
// owes the blanks after the last column it put (pending_blanks is 0 to begin with).
void write_by_line(transfer& on, const compiled_format& format, const format_cursor& cursor,
                   std::span<const item_value> items)
{
    const format_plan& plan = format.plan;
    char line[max_line_columns + 2]; // and a CR LF after it
    char area[edit_area_size];
    if (!plan.line.empty())
        std::memcpy(line, plan.line.data(), plan.line.size());
    const plan_field* field = plan.fields.data();
    char* area_end = area + edit_area_size;
    for (const item_value& entry : items) {
        const format_descriptor& descriptor = field->descriptor;
        // F edits every real.
        if (entry.type != item_type::real4 || descriptor.kind != entry_kind::f) {
            item_class type = class_of(entry.type);
            if (!edits_class(type, descriptor))
                line_mismatch(on, plan, line, field - plan.fields.data(), type);
        }
        field_chars chars = edit_field(cursor, entry, descriptor, area_end);
        int w = descriptor.w;
        char* at = line + field->column;
        if (chars.limited && chars.count > w)
            std::memset(at, '*', static_cast<std::size_t>(w));
        else if (chars.count <= 16)
            copy_short(at + w - chars.count, chars.chars, static_cast<int>(chars.count));
        else
            std::memcpy(at + w - chars.count, chars.chars, static_cast<std::size_t>(chars.count));
        ++field;
    }
    int put_end = plan.line_ends[items.size()];
    if (put_file_record(on, line, std::max(put_end, 0)))
        return;
    if (put_end >= 0)
        put_chars(on, put_end, line);
    // Blanks from X that no character followed are never written.
    on.pending_blanks = 0;
    output_record_end(on);
}

} // namespace

void format_write(transfer& on, const compiled_format& format, format_cursor& cursor,
                  std::span<const item_value> items)
{
    if (follows_line(on, format, cursor, items.size()))
        write_by_line(on, format, cursor, items);
    else
        write_by_walk(on, format, cursor, items);
}

} // namespace recio
