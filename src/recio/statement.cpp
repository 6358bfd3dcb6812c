#include "recio/statement.hpp"

#include "platform/signals.hpp"
#include "recio/format_write.hpp"
#include "recio/list_write.hpp"
#include "recio/records.hpp"

#include <optional>

namespace recio {

char name_buffer[name_buffer_size] = {};

namespace {

// A statement started inside another saves the first; four levels are plenty.
constexpr int max_depth = 4;
statement_record statements[max_depth];
int depth = 0;

std::optional<platform::interrupt_block> file_write_hold;

unit_record& output_unit(int number)
{
    if (number == console_unit) {
        unit_record& unit = console_output_unit();
        unit.handle = platform::stdout_fd;
        unit.position = 0;
        return unit;
    }
    return connected_unit(number);
}

void begin_output(int number, std::optional<std::string_view> format_text)
{
    statement_record& statement = open_statement(runtime::statement_kind::none, number, nullptr);
    unit_record& unit = output_unit(number);
    statement.unit = &unit;
    statement.kind = runtime::statement_kind::write;
    statement.formatted = format_text.has_value();
    if (unit.kind == unit_kind::file)
        unit.last = unit.buffer_size - 1;
    if (format_text)
        compile_format(*format_text, statement.format);
    reset_cursor(statement.cursor);
}

item& add_item(item_type type)
{
    statement_record& statement = current_statement();
    item& entry = statement.items.emplace_back();
    entry.type = type;
    return entry;
}

} // namespace

statement_record& current_statement() { return statements[depth > 0 ? depth - 1 : 0]; }

statement_record& open_statement(runtime::statement_kind kind, int unit_number, unit_record* unit)
{
    if (depth == max_depth)
        runtime::raise_error(6700, runtime::statement_kind::none, {});
    statement_record& statement = statements[depth++];
    statement.kind = kind;
    statement.unit_number = unit_number;
    statement.unit = unit;
    statement.formatted = false;
    statement.items.clear();
    statement.text_copies.clear();
    statement.pending_blanks = 0;
    statement.record_extent = 0;
    statement.record_column = 0;
    statement.record_start = unit ? unit->position : 0;
    statement.positioned = false;
    statement.list_write = {};
    return statement;
}

void close_statement()
{
    if (depth > 0) {
        statement_record& statement = statements[--depth];
        statement.items.clear();
        statement.text_copies.clear();
    }
}

void abandon_statements()
{
    while (depth > 0)
        close_statement();
    file_write_hold.reset();
}

void statement_error(int number, std::string_view detail)
{
    if (depth == 0)
        runtime::raise_error(number, runtime::statement_kind::none, {}, detail);
    statement_record& statement = current_statement();
    if (statement.unit)
        statement.unit->error_number = number;
    std::string_view name;
    if (statement.kind == runtime::statement_kind::open)
        name = name_buffer;
    else if (statement.unit)
        name = statement.unit->name;
    runtime::raise_error(number, statement.kind, name, detail);
}

void reset_statements()
{
    abandon_statements();
    for (statement_record& statement : statements)
        statement = statement_record{};
}

unit_record& connected_unit(int number)
{
    if (number < -32767 || number > 32767)
        statement_error(6314);
    unit_record* unit = find_unit(number);
    if (!unit)
        statement_error(6419);
    return *unit;
}

void begin_write(int unit) { begin_output(unit, std::nullopt); }

void begin_write(int unit, std::string_view format_text) { begin_output(unit, format_text); }

void write_text_item(const char* characters, int length)
{
    statement_record& statement = current_statement();
    if (length < 0)
        length = 0;
    item& entry = add_item(item_type::text);
    entry.text_offset = static_cast<int>(statement.text_copies.size());
    entry.text_length = length;
    statement.text_copies.append(characters, static_cast<std::size_t>(length));
}

void write_real4_item(float value) { add_item(item_type::real4).real4 = value; }

void write_int4_item(std::int32_t value) { add_item(item_type::int4).int4 = value; }

void end_write()
{
    statement_record& statement = current_statement();
    unit_record& unit = *statement.unit;
    // A file unit's buffer only ever holds whole records when an interrupt can strike.
    if (unit.kind == unit_kind::file) {
        file_write_hold.emplace();
        cut_at_first_write(unit);
    }
    statement.record_start = unit.position;
    if (statement.formatted)
        format_write(statement);
    else
        list_write(statement);
    close_statement();
    file_write_hold.reset();
}

std::string_view item_text(const statement_record& statement, const item& entry)
{
    return std::string_view(statement.text_copies)
        .substr(static_cast<std::size_t>(entry.text_offset),
                static_cast<std::size_t>(entry.text_length));
}

} // namespace recio
