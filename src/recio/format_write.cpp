// Formatted output editing: each item edited once into the edit area, then placed
// in its field with one put_chars. Blanks of right-justification and X moves are
// only counted; put_chars writes them in front of the next characters.
#include "recio/editors.hpp"
#include "recio/text/edit.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

namespace recio {

namespace {

using wide = edit_count;

// Keeps column arithmetic of absurd formats ("2147483647X" twice) inside an int.
int clamp_columns(wide columns)
{
    return static_cast<int>(std::clamp<wide>(columns, 0, INT_MAX / 2));
}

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

// Right-justifies `count` characters in a field of width w (w 0: no field limit).
// A limited field that cannot hold them, or characters the edit area could not
// hold, make the field asterisks.
void place(transfer& on, int w, const char* characters, wide count, bool limited)
{
    if (limited && (count > w || count > edit_area_size)) {
        put_fill(on, '*', w);
        return;
    }
    if (w > count)
        on.pending_blanks = clamp_columns(on.pending_blanks + (w - count));
    put_chars(on, static_cast<int>(count), characters);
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

// ---- placing one item ----------------------------------------------------------

void place_a(transfer& on, const item_value& entry, int w)
{
    char storage[4];
    std::string_view text;
    if (entry.type == item_type::text) {
        text = entry.text;
    } else {
        // A non-text item shows its storage bytes in memory order.
        if (entry.type == item_type::int4)
            std::memcpy(storage, &entry.int4, sizeof storage);
        else
            std::memcpy(storage, &entry.real4, sizeof storage);
        text = std::string_view(storage, sizeof storage);
    }
    auto length = static_cast<wide>(text.size());
    if (w > 0 && length > w)
        length = w;
    place(on, w, text.data(), length, false);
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

// An infinity or NaN: exactly w characters, the text then points, never asterisks.
void place_special(transfer& on, int w, special_value special)
{
    if (w <= edit_area_size) {
        char field[edit_area_size];
        edit_special(special, w, field);
        put_chars(on, w, field);
        return;
    }
    std::string_view text = special_text(special);
    put_chars(on, static_cast<int>(text.size()), text.data());
    put_fill(on, '.', w - static_cast<int>(text.size()));
}

void place_real(transfer& on, const format_cursor& cursor, float item_value_real,
                const format_descriptor& descriptor, char* area)
{
    if (descriptor.kind == entry_kind::f && cursor.scale_factor == 0) {
        // Built at the end of a blank field: a field that holds the characters is put
        // whole, its blanks with them, where place would have owed those blanks.
        char field[f_direct_size];
        std::memset(field, ' ', sizeof field);
        char* end = field + sizeof field;
        if (std::optional<int> n =
                edit_f_direct_before(item_value_real, descriptor.d, cursor.plus_signs, end)) {
            int w = descriptor.w;
            if (*n <= w && w <= f_direct_size && on.pending_blanks <= f_direct_size)
                put_chars(on, w, end - w);
            else
                place(on, w, end - *n, *n, true);
            return;
        }
    }
    decimal_expansion value = expand_real4(item_value_real);
    if (value.special != special_value::none) {
        place_special(on, descriptor.w, value.special);
        return;
    }
    wide n = edit_real(value, descriptor, cursor.scale_factor, cursor.plus_signs, area);
    place(on, descriptor.w, area, n, true);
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

void check_type(const transfer& on, item_class type, const format_descriptor& descriptor)
{
    if (!edits_class(type, descriptor))
        type_mismatch(on, type);
}

int digit_bits(const format_descriptor& descriptor)
{
    if (descriptor.kind == entry_kind::z)
        return 4;
    return descriptor.sub_kind == shared_sub_kind::o ? 3 : 1;
}

void place_bits(transfer& on, const item_value& entry, const format_descriptor& descriptor,
                char* area)
{
    unsigned char bytes[4];
    wide n = edit_bits(item_bits(entry, bytes), digit_bits(descriptor), descriptor.d, area);
    place(on, descriptor.w, area, n, descriptor.w > 0 || n > edit_area_size);
}

// The item, type-checked, by its descriptor. No item type of the logical class exists,
// so the type check lets no L through.
void edit_item(transfer& on, const format_cursor& cursor, const item_value& entry,
               const format_descriptor& descriptor, char* area)
{
    switch (descriptor.kind) {
    case entry_kind::f:
    case entry_kind::e:
    case entry_kind::d:
    case entry_kind::g:
        place_real(on, cursor, entry.real4, descriptor, area);
        return;
    case entry_kind::a:
        place_a(on, entry, descriptor.w);
        return;
    case entry_kind::i:
        place(on, descriptor.w, area, edit_i(entry.int4, descriptor.d, cursor.plus_signs, area),
              true);
        return;
    case entry_kind::z:
        place_bits(on, entry, descriptor, area);
        return;
    case entry_kind::shared_form:
        if (edits_bits(descriptor))
            place_bits(on, entry, descriptor, area);
        else if (edits_reals(descriptor))
            place_real(on, cursor, entry.real4, descriptor, area);
        return;
    default:
        return;
    }
}

// ---- a flat format by its plan -------------------------------------------------

// What the cursor walk would do from a fresh cursor, for no more items than the plan
// has descriptors: no reversion, and nothing in the format moves back in the record.
bool follows_plan(const transfer& on, const compiled_format& format, const format_cursor& cursor,
                  std::size_t items)
{
    const format_plan& plan = format.plan;
    return plan.usable && static_cast<std::int64_t>(items) <= plan.descriptors &&
           cursor.next_entry == 0 && cursor.repeats_left == 0 && cursor.group_depth == 0 &&
           !cursor.no_record_end && !on.positioned;
}

// The literals in front of the step's descriptor, each after the blanks owed for it.
void put_literals(transfer& on, const compiled_format& format, const plan_step& step)
{
    const plan_piece* piece = format.plan.pieces.data() + step.first_piece;
    for (const plan_piece* end = piece + step.piece_count; piece != end; ++piece) {
        on.pending_blanks = clamp_columns(on.pending_blanks + piece->blanks);
        put_chars(on, piece->length, format.text.data() + piece->text_offset);
    }
}

// What the walk performs in front of the step's descriptor.
inline void put_pieces(transfer& on, const compiled_format& format, const plan_step& step)
{
    if (step.piece_count > 0)
        put_literals(on, format, step);
    on.pending_blanks = clamp_columns(on.pending_blanks + step.blanks);
}

void write_by_plan(transfer& on, const compiled_format& format, const format_cursor& cursor,
                   std::span<const item_value> items, char* area)
{
    const plan_step* step = format.plan.steps.data();
    int uses_left = 0;
    for (const item_value& entry : items) {
        if (uses_left == 0) {
            put_pieces(on, format, *step);
            uses_left = step->uses;
            ++step;
        }
        --uses_left;
        const format_descriptor& descriptor = step[-1].descriptor;
        check_type(on, class_of(entry.type), descriptor);
        edit_item(on, cursor, entry, descriptor, area);
    }
    if (uses_left == 0)
        put_pieces(on, format, *step); // up to the next descriptor, or the end
    // Blanks from X that no character followed are never written.
    on.pending_blanks = 0;
    output_record_end(on);
}

// ---- a plan with a line: every column known ------------------------------------

// Right-justifies `count` characters in the w blank columns at `field`, or makes the
// field asterisks, as place does.
void fill_field(char* field, int w, const char* characters, wide count, bool limited)
{
    if (limited && (count > w || count > edit_area_size)) {
        std::memset(field, '*', static_cast<std::size_t>(w));
        return;
    }
    if (count > 0)
        std::memcpy(field + w - count, characters, static_cast<std::size_t>(count));
}

// A real by the general editors: out of line, so that the F fields edited straight
// from the value save no registers for it.
[[gnu::noinline]] void real_in_field_general(const format_cursor& cursor, float item_value_real,
                                             const format_descriptor& descriptor, char* field,
                                             char* area)
{
    int w = descriptor.w;
    decimal_expansion value = expand_real4(item_value_real);
    if (value.special != special_value::none) {
        edit_special(value.special, w, field); // w is below edit_area_size
        return;
    }
    wide n = edit_real(value, descriptor, cursor.scale_factor, cursor.plus_signs, area);
    fill_field(field, w, area, n, true);
}

// The line has f_direct_size columns in front of its first: an F field edited in place
// may spill into the columns before it, which are put back when it does not fit.
inline void real_in_field(const format_cursor& cursor, float item_value_real,
                          const format_descriptor& descriptor, char* field, char* area)
{
    int w = descriptor.w;
    if (descriptor.kind == entry_kind::f && cursor.scale_factor == 0) {
        char* end = field + w;
        char before[f_direct_size];
        std::memcpy(before, end - f_direct_size, sizeof before);
        if (std::optional<int> n =
                edit_f_direct_before(item_value_real, descriptor.d, cursor.plus_signs, end)) {
            if (*n > w) {
                std::memcpy(end - f_direct_size, before, sizeof before);
                std::memset(field, '*', static_cast<std::size_t>(w));
            }
            return;
        }
    }
    real_in_field_general(cursor, item_value_real, descriptor, field, area);
}

void text_in_field(const item_value& entry, int w, char* field)
{
    char storage[4];
    std::string_view text = entry.text;
    if (entry.type != item_type::text) {
        if (entry.type == item_type::int4)
            std::memcpy(storage, &entry.int4, sizeof storage);
        else
            std::memcpy(storage, &entry.real4, sizeof storage);
        text = std::string_view(storage, sizeof storage);
    }
    fill_field(field, w, text.data(), std::min<wide>(static_cast<wide>(text.size()), w), false);
}

// edit_item for the w blank columns at `field`, w > 0.
void edit_in_field(const format_cursor& cursor, const item_value& entry,
                   const format_descriptor& descriptor, char* field, char* area)
{
    int w = descriptor.w;
    switch (descriptor.kind) {
    case entry_kind::f:
    case entry_kind::e:
    case entry_kind::d:
    case entry_kind::g:
        real_in_field(cursor, entry.real4, descriptor, field, area);
        return;
    case entry_kind::a:
        text_in_field(entry, w, field);
        return;
    case entry_kind::i:
        fill_field(field, w, area, edit_i(entry.int4, descriptor.d, cursor.plus_signs, area), true);
        return;
    case entry_kind::shared_form:
        if (edits_reals(descriptor)) {
            real_in_field(cursor, entry.real4, descriptor, field, area);
            return;
        }
        if (!edits_bits(descriptor))
            return;
        [[fallthrough]];
    case entry_kind::z: {
        unsigned char bytes[4];
        fill_field(field, w, area,
                   edit_bits(item_bits(entry, bytes), digit_bits(descriptor), descriptor.d, area),
                   true);
        return;
    }
    default:
        return;
    }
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
[[noreturn, gnu::noinline]] void line_mismatch(transfer& on, const format_plan& plan,
                                               const char* line, std::ptrdiff_t index,
                                               item_class type)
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
                   std::span<const item_value> items, char* area)
{
    const format_plan& plan = format.plan;
    char storage[f_direct_size + max_line_columns + 2]; // and a CR LF after the line
    char* line = storage + f_direct_size;
    std::memset(storage, ' ', f_direct_size);
    if (!plan.line.empty())
        std::memcpy(line, plan.line.data(), plan.line.size());
    const plan_field* field = plan.fields.data();
    for (const item_value& entry : items) {
        const format_descriptor& descriptor = field->descriptor;
        char* at = line + field->column;
        if (entry.type == item_type::real4 && descriptor.kind == entry_kind::f) {
            real_in_field(cursor, entry.real4, descriptor, at, area); // F edits every real
        } else {
            item_class type = class_of(entry.type);
            if (!edits_class(type, descriptor))
                line_mismatch(on, plan, line, field - plan.fields.data(), type);
            edit_in_field(cursor, entry, descriptor, at, area);
        }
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
    if (follows_plan(on, format, cursor, items.size())) {
        char area[edit_area_size];
        if (format.plan.lined && on.pending_blanks == 0)
            write_by_line(on, format, cursor, items, area);
        else
            write_by_plan(on, format, cursor, items, area);
        return;
    }
    output_actions actions(on);
    format_walk walk{format, cursor, actions};
    char area[edit_area_size];
    for (const item_value& entry : items) {
        item_class type = class_of(entry.type);
        const format_descriptor& descriptor = next_data_descriptor(walk, type);
        check_type(on, type, descriptor);
        edit_item(on, cursor, entry, descriptor, area);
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

} // namespace recio
