// The plan of a flat compiled format: its groups unrolled into data edit descriptors,
// each with the blanks and literals an output statement puts in front of it.
#include "recio/text/format.hpp"

#include <algorithm>

namespace recio {

namespace {

// Entries visited while unrolling; a format that needs more keeps the cursor walk.
constexpr int max_plan_work = 512;

int uses(int repeat) { return repeat > 1 ? repeat : 1; }

// The data edit descriptors a plan gives as they are: G is resolved by each item's
// type, so it stays with the cursor.
bool plannable_descriptor(const format_entry& entry)
{
    switch (entry.kind) {
    case entry_kind::a:
    case entry_kind::l:
    case entry_kind::i:
    case entry_kind::d:
    case entry_kind::e:
    case entry_kind::f:
    case entry_kind::z:
        return true;
    case entry_kind::shared_form:
        return entry.sub_kind != shared_sub_kind::g_with_d;
    default:
        return false;
    }
}

struct planner {
    const compiled_format& format;
    format_plan& plan;
    std::int64_t blanks = 0; // owed by nX since the last literal or descriptor
    int step_start = 0;      // the first literal of the step being built
    int work = 0;
};

void add_step(planner& p, int repeat, const format_descriptor& descriptor)
{
    auto pieces = static_cast<int>(p.plan.pieces.size());
    p.plan.steps.push_back(
        {p.step_start, pieces - p.step_start, p.blanks, uses(repeat), descriptor});
    p.step_start = pieces;
    p.blanks = 0;
}

// Adds the entries from `index` on, up to the group end or end entry that closes
// them; returns that entry's index, or -1 when the format has no plan.
int add_entries(planner& p, int index)
{
    for (;; ++index) {
        if (++p.work > max_plan_work)
            return -1;
        const format_entry& entry = p.format.entries[static_cast<std::size_t>(index)];
        switch (entry.kind) {
        case entry_kind::literal:
            p.plan.pieces.push_back({p.blanks, entry.text_offset, entry.repeat});
            p.blanks = 0;
            break;
        case entry_kind::tab_right:
            if (entry.w < 0)
                return -1;
            p.blanks += entry.w;
            break;
        case entry_kind::group_start: {
            int closing = -1;
            for (int pass = uses(entry.repeat); pass > 0; --pass) {
                closing = add_entries(p, index + 1);
                if (closing < 0 || p.format.entries[static_cast<std::size_t>(closing)].kind !=
                                       entry_kind::group_end)
                    return -1;
            }
            index = closing;
            break;
        }
        case entry_kind::group_end:
        case entry_kind::end:
            return index;
        default:
            if (!plannable_descriptor(entry))
                return -1;
            add_step(p, entry.repeat, {entry.kind, entry.sub_kind, entry.w, entry.d, entry.e});
            p.plan.descriptors += uses(entry.repeat);
            break;
        }
    }
}

// The fields of a plan with a line, item by item, and how much of the line is put
// after each number of items: the literals of a step count once its first item comes,
// or at the record's end once the item before it is the last.
void list_fields(format_plan& plan)
{
    plan.fields.clear();
    plan.line_ends.clear();
    int put_end = -1;
    for (const plan_step& step : plan.steps) {
        if (step.piece_count > 0)
            put_end = step.literal_end;
        if (step.descriptor.kind == entry_kind::end)
            break;
        for (int use = 0; use < step.uses; ++use) {
            plan.line_ends.push_back(put_end);
            int column = step.column + use * step.descriptor.w;
            plan.fields.push_back({step.descriptor, column});
            put_end = column + step.descriptor.w;
        }
    }
    plan.line_ends.push_back(put_end);
}

// Lays the steps out in plan.line when every field has a width and the record fits.
void lay_out_line(const compiled_format& format, format_plan& plan)
{
    std::int64_t column = 0;
    for (plan_step& step : plan.steps) {
        for (int i = 0; i < step.piece_count; ++i) {
            const plan_piece& piece = plan.pieces[static_cast<std::size_t>(step.first_piece + i)];
            if (piece.length < 0)
                return;
            column += piece.blanks + piece.length;
            if (column > max_line_columns)
                return;
            step.literal_end = static_cast<int>(column);
        }
        column += step.blanks;
        if (column > max_line_columns)
            return;
        step.column = static_cast<int>(column);
        if (step.descriptor.kind == entry_kind::end)
            break;
        if (step.descriptor.w <= 0)
            return;
        column += std::int64_t{step.descriptor.w} * step.uses;
    }
    plan.line.assign(static_cast<std::size_t>(column), ' ');
    list_fields(plan);
    for (const plan_step& step : plan.steps) {
        int at = step.literal_end;
        for (int i = step.piece_count - 1; i >= 0; --i) {
            const plan_piece& piece = plan.pieces[static_cast<std::size_t>(step.first_piece + i)];
            at -= piece.length;
            std::copy_n(format.text.data() + piece.text_offset, piece.length,
                        plan.line.data() + at);
            at -= static_cast<int>(piece.blanks);
        }
    }
    plan.lined = true;
}

} // namespace

void plan_format(compiled_format& format)
{
    format_plan& plan = format.plan;
    plan.usable = false;
    plan.descriptors = 0;
    plan.steps.clear();
    plan.pieces.clear();
    plan.line.clear();
    plan.fields.clear();
    plan.line_ends.clear();
    plan.lined = false;
    // Without groups gone through again a plan has no more steps than entries.
    plan.steps.reserve(format.entries.size());
    plan.pieces.reserve(format.entries.size());
    planner p{format, plan};
    int last = add_entries(p, 0);
    if (last < 0 || format.entries[static_cast<std::size_t>(last)].kind != entry_kind::end)
        return;
    add_step(p, 0, format_descriptor{}); // what follows the last descriptor
    plan.usable = true;
    lay_out_line(format, plan);
}

} // namespace recio
