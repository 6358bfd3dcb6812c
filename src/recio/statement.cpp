// WRITE statements, the statement stack, and the connection statements.
#include "recio/statement.hpp"

#include "platform/signals.hpp"
#include "recio/editors.hpp"
#include "recio/units/connect.hpp"

#include <algorithm>
#include <cstring>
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
    statement_record& statement =
        open_statement(io, runtime::statement_kind::none, number, nullptr);
    unit_record& unit = output_unit(io, statement, number);
    statement.record.unit = &unit;
    statement.record.kind = runtime::statement_kind::write;
    statement.formatted = format_text.has_value();
    if (unit.kind == unit_kind::file)
        unit.last = unit.buffer_size - 1;
    // Only a formatted statement has a format and a cursor to walk it.
    if (format_text) {
        statement.format = &compiled_for(statement.formats, *format_text);
        reset_cursor(statement.cursor);
    }
}

// Room for `length` more characters of text copies; when the copies must move, the
// text items already added follow them.
void make_room(statement_record& statement, std::size_t length)
{
    text_store& copies = statement.text_copies;
    if (copies.size + length <= copies.capacity)
        return;
    std::size_t capacity = std::max(2 * copies.capacity, copies.size + length);
    auto chars = std::make_unique<char[]>(capacity);
    if (copies.size > 0)
        std::memcpy(chars.get(), copies.chars.get(), copies.size);
    for (item_value& entry : statement.items)
        if (entry.type == item_type::text)
            entry.text = std::string_view(chars.get() + (entry.text.data() - copies.chars.get()),
                                          entry.text.size());
    copies.chars = std::move(chars);
    copies.capacity = capacity;
}

} // namespace

statement_record& open_statement(io_state& io, runtime::statement_kind kind, int unit_number,
                                 unit_record* unit)
{
    if (io.depth == max_statement_depth)
        runtime::raise_error(6700, runtime::statement_kind::none, {});
    statement_record& statement = io.statements[io.depth++];
    statement.record = start_transfer(kind, unit, &io.units);
    statement.unit_number = unit_number;
    statement.formatted = false;
    statement.items.clear();
    statement.text_copies.size = 0;
    return statement;
}

void close_statement(io_state& io)
{
    if (io.depth > 0) {
        statement_record& statement = io.statements[--io.depth];
        statement.items.clear();
        statement.text_copies.size = 0;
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
    auto count = static_cast<std::size_t>(std::max(length, 0));
    make_room(statement, count);
    text_store& copies = statement.text_copies;
    char* copy = copies.chars.get() + copies.size;
    if (count > 0)
        std::memcpy(copy, characters, count);
    copies.size += count;
    statement.items.emplace_back(std::string_view(copy, count));
}

void write_real4_item(io_state& io, float value)
{
    current_statement(io).items.emplace_back(value);
}

void write_int4_item(io_state& io, std::int32_t value)
{
    current_statement(io).items.emplace_back(value);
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
    if (statement.formatted)
        format_write(on, *statement.format, statement.cursor, statement.items);
    else
        list_write(on, statement.items);
    close_statement(io);
}

void open_unit(io_state& io, int unit, const char* file_text, int length)
{
    recio::open_unit(io.units, unit, file_text, length);
}

void close_unit(io_state& io, int unit) { recio::close_unit(io.units, unit); }

} // namespace recio
