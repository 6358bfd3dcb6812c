// I/O statements: begin, one call per item, end. A statement owns its compiled
// format, its item list and the copies of its text items until it ends.
#pragma once

#include "recio/format.hpp"
#include "recio/unit.hpp"
#include "runtime/errors.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recio {

enum class item_type : std::uint8_t { text, real4, int4 };

struct item {
    item_type type = item_type::int4;
    std::int32_t int4 = 0;
    float real4 = 0.0f;
    int text_offset = 0; // into statement_record::text_copies
    int text_length = 0;
};

struct list_write_state {
    int room = 79;
    bool after_number = false;
};

inline constexpr int value_text_size = 260;

enum class scan_mode : std::uint8_t { plain, parenthesised, quoted };

struct list_read_state {
    char last_separator = ',';
    std::int32_t repeat_remaining = 0;
    bool record_finished = false;
    char value_text[value_text_size] = {};
    int value_length = 0;
    scan_mode mode = scan_mode::plain;
    char quote = 0;
};

struct statement_record {
    runtime::statement_kind kind = runtime::statement_kind::none;
    int unit_number = console_unit;
    unit_record* unit = nullptr;
    bool formatted = false;
    compiled_format format;
    format_cursor cursor;
    std::vector<item> items;
    std::string text_copies;

    // Editing state shared by the output editors.
    int pending_blanks = 0;
    int record_extent = 0;
    int record_column = 0; // current column of the record, 0-based
    int record_start = 0;  // buffer index of the record's column 0; below 0 once written out
    bool positioned = false;
    bool record_started = false; // a character has been put into the current record

    list_write_state list_write;
    list_read_state list_read;
};

// The shared name working buffer of file connection; OPEN reports show it.
inline constexpr int name_buffer_size = 260;
extern char name_buffer[name_buffer_size];

// The innermost statement in progress.
statement_record& current_statement();

// Opens a statement record of `kind` (saving any statement in progress) and closes it.
statement_record& open_statement(runtime::statement_kind kind, int unit_number, unit_record* unit);
void close_statement();
// Drops every statement in progress (after an error has ended them).
void abandon_statements();
// Drops every statement and releases what the statement records keep (compiled
// formats, item lists), so that the next statements start as after start-up.
void reset_statements();

// Raises run-time error `number` for the innermost statement (or none).
[[noreturn]] void statement_error(int number, std::string_view detail = {});

// The unit a statement names by number: F6314 out of range, F6419 not connected.
unit_record& connected_unit(int number);

// Output statements.
void begin_write(int unit);                               // list-directed
void begin_write(int unit, std::string_view format_text); // formatted
void write_text_item(const char* characters, int length);
void write_real4_item(float value);
void write_int4_item(std::int32_t value);
void end_write();

// Input statements: the transfer goes item by item, each value stored at once.
void begin_read(int unit);
void begin_read(int unit, std::string_view format_text);
void read_text_item(char* text, int length); // fixed-length text, blank-filled
void read_real4_item(float& value);
void end_read();

// The text of a text item of the current statement.
std::string_view item_text(const statement_record& statement, const item& entry);

} // namespace recio
