// The plan of a compiled format: its record laid out as a line, when every column is
// known before any item is edited.
#include "recio/text/format.hpp"

#include <algorithm>
#include <cstdint>

namespace recio {

namespace {

// Entries visited while unrolling; a format that needs more keeps the cursor walk.
constexpr int max_plan_work = 512;

int uses(int repeat) { return repeat > 1 ? repeat : 1; }

// The data edit descriptors a line takes as they are: G is resolved by each item's
// type, so it stays with the cursor, and a field without a width has no known end.
bool lined_descriptor(const format_entry& entry)
{
    if (entry.w <= 0)
        return false;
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
    std::int64_t column = 0; // where the next literal or field starts
    int put_end = -1;        // what the walk has put by the next field
    int work = 0;
};

// Moves the line on by `columns`; false when it would grow too long.
bool advance(planner& p, std::int64_t columns)
{
    p.column += columns;
    return p.column <= max_line_columns;
}

// Lays out the entries from `index` on, up to the group end or end entry that closes
// them; returns that entry's index, or -1 when the format has no line.
int lay_out(planner& p, int index)
{
    for (;; ++index) {
        if (++p.work > max_plan_work)
            return -1;
        const format_entry& entry = p.format.entries[static_cast<std::size_t>(index)];
        switch (entry.kind) {
        case entry_kind::literal: {
            auto at = static_cast<std::size_t>(p.column);
            if (entry.repeat < 0 || !advance(p, entry.repeat))
                return -1;
            p.plan.line.resize(at, ' ');
            const char* text = p.format.text.data() + entry.text_offset;
            p.plan.line.insert(p.plan.line.end(), text, text + entry.repeat);
            p.put_end = static_cast<int>(p.column);
            break;
        }
        case entry_kind::tab_right:
            if (entry.w < 0 || !advance(p, entry.w))
                return -1;
            break;
        case entry_kind::group_start: {
            int closing = -1;
            for (int pass = uses(entry.repeat); pass > 0; --pass) {
                closing = lay_out(p, index + 1);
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
            if (!lined_descriptor(entry))
                return -1;
            for (int use = uses(entry.repeat); use > 0; --use) {
                auto at = static_cast<int>(p.column);
                if (!advance(p, entry.w))
                    return -1;
                p.plan.line_ends.push_back(p.put_end);
                p.plan.fields.push_back(
                    {{entry.kind, entry.sub_kind, entry.w, entry.d, entry.e}, at});
                p.put_end = static_cast<int>(p.column);
            }
            break;
        }
    }
}

} // namespace

void plan_format(compiled_format& format)
{
    format_plan& plan = format.plan;
    plan.lined = false;
    plan.line.clear();
    plan.fields.clear();
    plan.line_ends.clear();
    planner p{format, plan};
    int last = lay_out(p, 0);
    if (last < 0 || format.entries[static_cast<std::size_t>(last)].kind != entry_kind::end) {
        plan.line.clear();
        plan.fields.clear();
        plan.line_ends.clear();
        return;
    }
    plan.line.resize(static_cast<std::size_t>(p.column), ' '); // the blanks owed at the end
    plan.line_ends.push_back(p.put_end);
    plan.lined = true;
}

} // namespace recio
