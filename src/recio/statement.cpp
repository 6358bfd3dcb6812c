// WRITE statements, the statement stack, and the connection statements.
#include "recio/statement.hpp"

#include "platform/signals.hpp"
#include "recio/editors.hpp"
#include "recio/units/connect.hpp"

#include <optional>

namespace recio {

namespace {

unit_record& output_unit(io_state& io, statement_record& statement, int number)
{
    if (number == console_unit) {
        unit_record& unit = console_output_unit(io.units);
        unit.position = 0;
        return unit;
    }
    return connected_unit(io, statement, number);
}

void begin_output(io_state& io, int number, std::optional<std::string_view> format_text)
{
    statement_record& statement = open_statement(io, runtime::statement_kind::none, number, nullptr);
    unit_record& unit = output_unit(io, statement, number);
    statement.record.unit = &unit;
    statement.record.kind = runtime::statement_kind::write;
    statement.formatted = format_text.has_value();
    if (unit.kind == unit_kind::file)
        unit.last = unit.buffer_size - 1;
    if (format_text)
        compile_format(*format_text, statement.format);
    reset_cursor(statement.cursor);
}

item& add_item(io_state& io, item_type type)
{
    item& entry = current_statement(io).items.emplace_back();
    entry.type = type;
    return entry;
}

// The items as the editors take them: text items seen in the statement's copies.
std::span<const item_value> item_values(statement_record& statement)
{
    statement.values.clear();
    std::string_view copies = statement.text_copies;
    for (const item& entry : statement.items) {
        switch (entry.type) {
        case item_type::text:
            statement.values.emplace_back(
                copies.substr(static_cast<std::size_t>(entry.text_offset),
                              static_cast<std::size_t>(entry.text_length)));
            break;
        case item_type::real4:
            statement.values.emplace_back(entry.real4);
            break;
        case item_type::int4:
            statement.values.emplace_back(entry.int4);
            break;
        }
    }
    return statement.values;
}

} // namespace

statement_record& current_statement(io_state& io)
{
    return io.statements[io.depth > 0 ? io.depth - 1 : 0];
}

statement_record& open_statement(io_state& io, runtime::statement_kind kind, int unit_number,
                                 unit_record* unit)
{
    if (io.depth == max_statement_depth)
        runtime::raise_error(6700, runtime::statement_kind::none, {});
    statement_record& statement = io.statements[io.depth++];
    statement.record = start_transfer(kind, unit);
    statement.unit_number = unit_number;
    statement.formatted = false;
    statement.items.clear();
    statement.text_copies.clear();
    return statement;
}

void close_statement(io_state& io)
{
    if (io.depth > 0) {
        statement_record& statement = io.statements[--io.depth];
        statement.items.clear();
        statement.text_copies.clear();
    }
}

void abandon_statements(io_state& io)
{
    while (io.depth > 0)
        close_statement(io);
}

void statement_error(const statement_record& statement, int number, std::string_view detail)
{
    transfer_error(statement.record, number, detail);
}

unit_record& connected_unit(io_state& io, statement_record& statement, int number)
{
    if (number < -32767 || number > 32767)
        statement_error(statement, 6314);
    unit_record* unit = find_unit(io.units, number);
    if (!unit)
        statement_error(statement, 6419);
    return *unit;
}

void begin_write(io_state& io, int unit) { begin_output(io, unit, std::nullopt); }

void begin_write(io_state& io, int unit, std::string_view format_text)
{
    begin_output(io, unit, format_text);
}

void write_text_item(io_state& io, const char* characters, int length)
{
    statement_record& statement = current_statement(io);
    if (length < 0)
        length = 0;
    item& entry = add_item(io, item_type::text);
    entry.text_offset = static_cast<int>(statement.text_copies.size());
    entry.text_length = length;
    statement.text_copies.append(characters, static_cast<std::size_t>(length));
}

void write_real4_item(io_state& io, float value) { add_item(io, item_type::real4).real4 = value; }

void write_int4_item(io_state& io, std::int32_t value)
{
    add_item(io, item_type::int4).int4 = value;
}

void end_write(io_state& io)
{
    statement_record& statement = current_statement(io);
    transfer& on = statement.record;
    // A file unit's buffer only ever holds whole records when an interrupt can strike.
    std::optional<platform::interrupt_block> hold;
    if (on.unit->kind == unit_kind::file) {
        hold.emplace();
        cut_at_first_write(on);
    }
    on.record_start = on.unit->position;
    std::span<const item_value> values = item_values(statement);
    if (statement.formatted)
        format_write(on, statement.format, statement.cursor, values);
    else
        list_write(on, values);
    close_statement(io);
}

void open_unit(io_state& io, int unit, const char* file_text, int length)
{
    recio::open_unit(io.units, unit, file_text, length);
}

void close_unit(io_state& io, int unit) { recio::close_unit(io.units, unit); }

} // namespace recio
