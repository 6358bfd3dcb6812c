// The format cursor: walks the compiled format while a statement transfers its items.
#include "recio/text/format.hpp"

namespace recio {

namespace {

enum class walk_stop { data, colon, end };

// A repeat count of 0, like none at all, means one use.
int uses(int repeat) { return repeat > 1 ? repeat : 1; }

bool is_g(const format_descriptor& descriptor)
{
    return descriptor.kind == entry_kind::g || (descriptor.kind == entry_kind::shared_form &&
                                                descriptor.sub_kind == shared_sub_kind::g_with_d);
}

// G edits integer, logical and text items as I, L and A with the same w and d.
format_descriptor resolved(format_descriptor descriptor, item_class type)
{
    switch (type) {
    case item_class::integer:
        descriptor.kind = entry_kind::i;
        break;
    case item_class::logical:
        descriptor.kind = entry_kind::l;
        break;
    case item_class::text:
        descriptor.kind = entry_kind::a;
        break;
    case item_class::real:
        return descriptor;
    }
    descriptor.sub_kind = shared_sub_kind::none;
    return descriptor;
}

void resolve(format_cursor& cursor, item_class type)
{
    if (cursor.resolved_by_type)
        cursor.current_descriptor = resolved(cursor.stored_descriptor, type);
}

void open_group(const format_walk& walk, const format_entry& entry)
{
    format_cursor& cursor = walk.cursor;
    if (cursor.group_depth > max_groups) // the compiler never lets this happen
        walk.actions.raise(static_cast<int>(format_condition::nesting_too_deep));
    cursor.group_stack[cursor.group_depth++] = {cursor.next_entry + 1, uses(entry.repeat) - 1};
}

// Returns true when the group starts over.
bool close_group(format_cursor& cursor)
{
    format_group& group = cursor.group_stack[cursor.group_depth - 1];
    if (group.repeats_left > 0) {
        --group.repeats_left;
        cursor.next_entry = group.first_entry;
        return true;
    }
    --cursor.group_depth;
    return false;
}

// Performs the entries that edit no item, from next_entry up to a data edit
// descriptor, the end entry or, once the items are exhausted, a colon. next_entry is
// left on the entry that stopped the walk.
walk_stop walk_entries(const format_walk& walk, bool items_left)
{
    format_cursor& cursor = walk.cursor;
    for (;;) {
        const format_entry& entry = walk.format.entries[cursor.next_entry];
        // Position moves and literals go to the statement's actions.
        switch (entry.kind) {
        case entry_kind::tab_right:
            walk.actions.tab_right(entry.w);
            break;
        case entry_kind::literal:
            walk.actions.literal(walk.format.text.data() + entry.text_offset, entry.repeat);
            break;
        case entry_kind::tab_to:
            walk.actions.tab_to(entry.w);
            break;
        case entry_kind::tab_left:
            walk.actions.tab_left(entry.w);
            break;
        case entry_kind::record_end:
            for (int i = uses(entry.repeat); i > 0; --i)
                walk.actions.record_end();
            break;
        case entry_kind::scale_factor:
            cursor.scale_factor = entry.repeat;
            break;
        case entry_kind::plus_on:
            cursor.plus_signs = true;
            break;
        case entry_kind::plus_off:
            cursor.plus_signs = false;
            break;
        case entry_kind::blanks_ignored:
            cursor.blanks_as_zeros = false;
            break;
        case entry_kind::blanks_zero:
            cursor.blanks_as_zeros = true;
            break;
        case entry_kind::no_record_end:
            if (!items_left)
                cursor.no_record_end = true;
            break;
        case entry_kind::colon:
            if (!items_left)
                return walk_stop::colon;
            break;
        case entry_kind::group_start:
            open_group(walk, entry);
            break;
        case entry_kind::group_end:
            if (close_group(cursor))
                continue;
            break;
        case entry_kind::end:
            return walk_stop::end;
        case entry_kind::error:
            walk.actions.raise(entry.error_number);
        default:
            return walk_stop::data;
        }
        ++cursor.next_entry;
    }
}

void take_descriptor(format_cursor& cursor, const format_entry& entry, item_class type)
{
    format_descriptor descriptor{entry.kind, entry.sub_kind, entry.w, entry.d, entry.e};
    cursor.repeats_left = uses(entry.repeat) - 1;
    cursor.resolved_by_type = is_g(descriptor);
    if (cursor.resolved_by_type) {
        cursor.stored_descriptor = descriptor;
        cursor.current_descriptor = resolved(descriptor, type);
    } else {
        cursor.current_descriptor = descriptor;
    }
    ++cursor.next_entry;
}

} // namespace

void reset_cursor(format_cursor& cursor)
{
    // The group stack is empty at depth 0; its slots need no clearing. The descriptors
    // are set before they are read: the current one with the repeats left of it, the
    // stored one with resolved_by_type.
    cursor.next_entry = 0;
    cursor.repeats_left = 0;
    cursor.resolved_by_type = false;
    cursor.group_depth = 0;
    cursor.scale_factor = 0;
    cursor.plus_signs = false;
    cursor.no_record_end = false;
    cursor.blanks_as_zeros = false;
}

const format_descriptor& next_data_descriptor(const format_walk& walk, item_class type)
{
    format_cursor& cursor = walk.cursor;
    if (cursor.repeats_left > 0) {
        --cursor.repeats_left;
        resolve(cursor, type);
        return cursor.current_descriptor;
    }
    bool reverted = false;
    for (;;) {
        if (walk_entries(walk, true) == walk_stop::data) {
            take_descriptor(cursor, walk.format.entries[cursor.next_entry], type);
            return cursor.current_descriptor;
        }
        // Format reversion. With nothing to go back to, or when the part gone back to
        // held no data edit descriptor, the item gets none and fails its type check.
        int distance = walk.format.entries[cursor.next_entry].repeat;
        if (distance == 0 || reverted) {
            cursor.current_descriptor = format_descriptor{};
            return cursor.current_descriptor;
        }
        reverted = true;
        walk.actions.record_end();
        cursor.group_depth = 0;
        cursor.next_entry -= distance;
    }
}

void finish_format(const format_walk& walk)
{
    if (walk.cursor.repeats_left == 0)
        walk_entries(walk, false);
}

bool edits_reals(const format_descriptor& descriptor)
{
    switch (descriptor.kind) {
    case entry_kind::f:
    case entry_kind::e:
    case entry_kind::d:
    case entry_kind::g:
        return true;
    case entry_kind::shared_form:
        return descriptor.sub_kind == shared_sub_kind::es ||
               descriptor.sub_kind == shared_sub_kind::en ||
               descriptor.sub_kind == shared_sub_kind::e_with_d ||
               descriptor.sub_kind == shared_sub_kind::g_with_d;
    default:
        return false;
    }
}

} // namespace recio

namespace recio {

bool edits_bits(const format_descriptor& descriptor)
{
    return descriptor.kind == entry_kind::z || (descriptor.kind == entry_kind::shared_form &&
                                                (descriptor.sub_kind == shared_sub_kind::o ||
                                                 descriptor.sub_kind == shared_sub_kind::b));
}

bool edits_class(item_class type, const format_descriptor& descriptor)
{
    bool every_class = descriptor.kind == entry_kind::a || edits_bits(descriptor);
    switch (type) {
    case item_class::real:
        return edits_reals(descriptor) || every_class;
    case item_class::integer:
        return descriptor.kind == entry_kind::i || every_class;
    case item_class::text:
        return every_class;
    case item_class::logical:
        return descriptor.kind == entry_kind::l || every_class;
    }
    return false;
}

} // namespace recio
