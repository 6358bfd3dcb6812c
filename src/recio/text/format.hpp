// Format texts: the compiled format and the cursor that walks it. The cursor reaches
// the statement it serves only through format_actions, so one walker serves output
// and input alike.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace recio {

enum class entry_kind : std::uint8_t {
    literal,
    scale_factor,
    a,
    l,
    i,
    d,
    e,
    f,
    g,
    z,
    group_start,
    shared_form, // sub_kind tells which
    record_end,
    colon,
    plus_on,
    plus_off,
    blanks_ignored,
    blanks_zero,
    no_record_end,
    group_end,
    tab_to,
    tab_left,
    tab_right,
    end,
    error,
};

enum class shared_sub_kind : std::uint8_t { none, es, en, b, o, q, e_with_d, g_with_d };

// The conditions of the format compiler, by their run-time error numbers.
enum class format_condition : int {
    digits_exceed_width = 6971,
    zero_exponent_width = 6972,
    number_expected = 6980,
    no_opening_parenthesis = 6981,
    zero_position = 6982,
    repeat_not_allowed = 6983,
    count_missing = 6984,
    nesting_too_deep = 6986,
    point_expected = 6987,
    format_ended_early = 6988,
    unexpected_character = 6989,
    min_digits_exceed_width = 6990,
    number_too_large = 6991,
};

inline constexpr int no_repeat = -1;

struct format_entry {
    entry_kind kind = entry_kind::end;
    shared_sub_kind sub_kind = shared_sub_kind::none;
    int repeat = no_repeat; // literal: length of text; scale factor: k; end: reversion offset
    int w = 0;
    int d = 1;
    int e = 2;
    int text_offset = 0;  // literal characters, in compiled_format::text
    int error_number = 0; // error entries
};

// kind `end` when the cursor found no data edit descriptor for the item.
struct format_descriptor {
    entry_kind kind = entry_kind::end;
    shared_sub_kind sub_kind = shared_sub_kind::none;
    int w = 0;
    int d = 1;
    int e = 2;
};

// In a plan: the descriptor that edits one item and its first column.
struct plan_field {
    format_descriptor descriptor;
    int column = 0;
};

// The columns a plan's line may have.
inline constexpr int max_line_columns = 256;

// A compiled format whose record is known column by column before any item is
// edited: nothing but literals, nX (and TRn), data edit descriptors other than G that
// have a width w > 0, and groups, unrolled, within max_line_columns. Each item's field
// is then exactly w columns (asterisks included). `line` holds every column the format
// reaches, the fields blank, and `fields` each item's field, item by item. line_ends[n]
// is how much of the line writing n items puts (-1 for none): all of it at the
// record's end, what comes before item n when item n cannot be edited. Any other
// format (T and TL moves, signs, scale factors, colons, "/", "$", blank modes, fields
// without a width, errors, or too much to unroll) has no line (`lined` false).
struct format_plan {
    bool lined = false;
    std::vector<char> line;
    std::vector<plan_field> fields;
    std::vector<int> line_ends;
};

// The last entry is always an end entry or an error entry; nothing follows an error.
struct compiled_format {
    std::vector<format_entry> entries;
    std::vector<char> text; // literal characters of every literal entry
    format_plan plan;       // derived from the entries by compile_format
};

// The item classes that decide which data edit descriptor may edit an item.
enum class item_class : std::uint8_t { text, real, integer, logical };

struct format_group {
    int first_entry = 0;
    int repeats_left = 0;
};

inline constexpr int max_groups = 16;

struct format_cursor {
    int next_entry = 0;
    format_descriptor current_descriptor;
    format_descriptor stored_descriptor; // before a G is resolved by type
    int repeats_left = 0;
    bool resolved_by_type = false;
    format_group group_stack[max_groups + 1];
    int group_depth = 0;
    int scale_factor = 0;
    bool plus_signs = false;
    bool no_record_end = false;
    bool blanks_as_zeros = false;
};

// What the statement being walked does for the descriptors that edit no item. An
// output statement writes literals and moves in its record; an input statement
// refuses literals and skips the moves. Called once per entry, never per character.
class format_actions {
public:
    virtual void literal(const char* characters, int count) = 0;
    virtual void tab_right(int columns) = 0; // nX, TRn
    virtual void tab_to(int column) = 0;     // Tn, 1-based
    virtual void tab_left(int columns) = 0;  // TLn
    virtual void record_end() = 0;           // "/", and format reversion
    // Raises run-time error `number` for the statement (an error entry, for one).
    [[noreturn]] void raise(int number)
    {
        fail(number);
        std::abort(); // fail never returns
    }

protected:
    [[noreturn]] virtual void fail(int number) = 0;

    format_actions() = default;
    format_actions(const format_actions&) = default;
    format_actions& operator=(const format_actions&) = default;
    ~format_actions() = default;
};

// A compiled format being walked: the format, its cursor and the statement's actions.
struct format_walk {
    const compiled_format& format;
    format_cursor& cursor;
    format_actions& actions;
};

// Whether the descriptor edits real items (F, E, D, G, ES, EN, and E or G with D).
bool edits_reals(const format_descriptor& descriptor);

// Compiles `text` into `out` (its vectors are reused), with its plan. Never fails:
// errors are entries.
void compile_format(std::string_view text, compiled_format& out);

// Derives format.plan from format.entries.
void plan_format(compiled_format& format);

// Compiled formats kept with the texts they were compiled from. Compiling depends on
// the text alone, so a kept format has the entries, and raises the errors at the
// items, that compiling the text again would give. A statement meets few texts (the
// program's three); when every slot is taken the oldest is compiled over.
inline constexpr int kept_formats = 4;

struct kept_format {
    bool filled = false;
    std::string text;
    compiled_format format;
};

struct format_cache {
    kept_format slots[kept_formats];
    int next_slot = 0; // the slot compiled over next
};

// The compiled format of `text`: the kept one, or `text` compiled into a slot.
const compiled_format& compiled_for(format_cache& cache, std::string_view text);

void reset_cursor(format_cursor& cursor);

// The descriptor for the next item, after performing the descriptors before it.
// Its kind is `end` when the format has no data edit descriptor left to give; the
// caller then raises the type-mismatch error of its item.
const format_descriptor& next_data_descriptor(const format_walk& walk, item_class type);

// Performs what follows the last used data edit descriptor, up to the next one,
// a colon or the end. The caller drops the record's pending position afterwards
// unless cursor.no_record_end is set.
void finish_format(const format_walk& walk);

} // namespace recio
