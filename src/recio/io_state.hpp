// The state of a program's I/O: its units and the statements in progress. A program
// makes one; a test or another program makes its own.
#pragma once

#include "recio/items/items.hpp"
#include "recio/text/format.hpp"
#include "recio/units/records.hpp"
#include "recio/units/unit.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace recio {

// The copies of a statement's text items, in one block that keeps its size from one
// statement to the next.
struct text_store {
    std::unique_ptr<char[]> chars;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

// How a formatted input statement stands to its cursor. A format of one A descriptor
// takes its first item without walking the cursor, which is reset and brought to where
// the walk would stand only when the statement goes on past that one item.
enum class cursor_use : std::uint8_t { lone_a_fresh, lone_a_taken, walking };

// The state of each kind of statement; a statement slot holds the one of the statement
// in it. Each is made with what its begin sets and no more (the arrays are filled
// before they are read, and the cursor is reset by its statement).

// A list-directed WRITE. On the console it places each item in the unit's buffer when
// it is given (`direct`), as long as the record needs no writing out before the
// statement ends; then, or when another statement starts inside it, what it placed is
// kept here and its further items wait in the slot's items.
struct list_output {
    bool direct = false;
    list_layout layout;
    int placed_count = 0;
    char placed[console_buffer_size];

    list_output() noexcept {}
};

// A formatted WRITE: its compiled format (kept in the slot's cache) and cursor.
struct formatted_output {
    const compiled_format* format = nullptr;
    format_cursor cursor;

    formatted_output() noexcept {}
};

// A list-directed READ.
struct list_input {
    list_read_state scan;

    list_input() noexcept {}
};

// A formatted READ.
struct formatted_input {
    const compiled_format* format = nullptr;
    format_cursor cursor;
    cursor_use cursor_state = cursor_use::walking;

    formatted_input() noexcept {}
};

using statement_state = std::variant<list_output, formatted_output, list_input, formatted_input>;

// A statement slot: the statement's transfer and the state of its kind, and what the
// slot keeps from one statement to the next: the format texts it has compiled, and the
// storage of the items an output statement keeps until its end (text items see their
// characters in text_copies).
struct statement_record {
    transfer record; // the statement kind, its unit and where its record stands
    statement_state state;
    format_cache formats;
    std::vector<item_value> items;
    text_store text_copies;
};

// A statement started inside another saves the first; four levels are plenty.
inline constexpr int max_statement_depth = 4;

struct io_state {
    explicit io_state(const console_setup& console, std::vector<std::string> arguments = {})
        : units(console, std::move(arguments))
    {
    }
    io_state(const io_state&) = delete; // `innermost` points into it
    io_state& operator=(const io_state&) = delete;

    unit_state units;
    statement_record statements[max_statement_depth];
    int depth = 0;
    // The innermost statement in progress (the first slot when none is): every item
    // call looks for it.
    statement_record* innermost = &statements[0];
};

} // namespace recio
