// WRITE statements, the statement stack, and the connection statements.
#include "recio/statement.hpp"

#include "platform/signals.hpp"
#include "recio/editors.hpp"
#include "recio/units/connect.hpp"

#include <algorithm>
#include <cstring>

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

// An output statement on unit `number`, its record starting where the unit's buffer
// stands.
statement_record& open_output(io_state& io, int number)
{
    statement_record& statement =
        open_statement(io, runtime::statement_kind::none, number, nullptr);
    unit_record& unit = output_unit(io, statement, number);
    statement.record.unit = &unit;
    statement.record.kind = runtime::statement_kind::write;
    statement.record.record_start = unit.position;
    if (unit.kind == unit_kind::file)
        unit.last = unit.buffer_size - 1;
    return statement;
}

// A direct statement goes on as one that waits for its end: what it placed leaves
// the unit's buffer (a statement inside it may use the buffer) and comes back at
// end_write, before its further items.
void defer(statement_record& statement)
{
    transfer& on = statement.record;
    unit_record& unit = *on.unit;
    int count = unit.position - on.record_start;
    std::memcpy(statement.placed, unit.buffer.get() + on.record_start,
                static_cast<std::size_t>(count));
    statement.placed_count = count;
    unit.position = on.record_start;
    on.record_column = 0;
    on.record_extent = 0;
    statement.direct = false;
}

// A list-directed statement that waited: what it placed first, then its items.
void write_list(statement_record& statement)
{
    transfer& on = statement.record;
    if (!statement.direct && statement.placed_count == 0) {
        list_write(on, statement.items);
        return;
    }
    if (statement.placed_count > 0) {
        int blanks = on.pending_blanks;
        on.pending_blanks = 0;
        put_chars(on, statement.placed_count, statement.placed);
        on.pending_blanks = blanks;
    }
    list_write(on, statement.layout, statement.items);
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

// A text item that waits for the statement's end, as a copy: out of line, so that
// the items placed at once save no registers for it.
[[gnu::noinline]] void add_text_copy(statement_record& statement, const char* characters,
                                     std::size_t count)
{
    make_room(statement, count);
    text_store& copies = statement.text_copies;
    char* copy = copies.chars.get() + copies.size;
    if (count > 0)
        std::memcpy(copy, characters, count);
    copies.size += count;
    statement.items.emplace_back(std::string_view(copy, count));
}

// Out of line, so that the console line saves no registers for it.
[[gnu::noinline]] void write_text_statement_general(io_state& io, int unit, const char* characters,
                                                    int length)
{
    begin_write(io, unit);
    write_text_item(io, characters, length);
    end_write(io);
}

} // namespace

statement_record& open_statement(io_state& io, runtime::statement_kind kind, int unit_number,
                                 unit_record* unit)
{
    if (io.depth == max_statement_depth)
        runtime::raise_error(6700, runtime::statement_kind::none, {});
    if (io.depth > 0 && current_statement(io).direct)
        defer(current_statement(io));
    statement_record& statement = io.statements[io.depth++];
    reset_transfer(statement.record, kind, unit, &io.units);
    clear_statement(statement, unit_number);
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

void begin_write(io_state& io, int unit)
{
    // With no statement in progress, a console statement has nothing to defer and no
    // unit to look up.
    if (unit == console_unit && io.depth == 0) {
        unit_record& console = console_output_unit(io.units);
        console.position = 0;
        statement_record& statement = io.statements[0];
        io.depth = 1;
        reset_transfer(statement.record, runtime::statement_kind::write, &console, &io.units);
        clear_statement(statement, unit);
        statement.direct = true;
        list_begin(statement.record, statement.layout);
        return;
    }
    statement_record& statement = open_output(io, unit);
    if (statement.record.unit->kind == unit_kind::console) {
        statement.direct = true;
        list_begin(statement.record, statement.layout);
    }
}

// Only a formatted statement has a format and a cursor to walk it.
void begin_write(io_state& io, int unit, std::string_view format_text)
{
    statement_record& statement = open_output(io, unit);
    statement.formatted = true;
    statement.format = &compiled_for(statement.formats, format_text);
    reset_cursor(statement.cursor);
}

void write_text_item(io_state& io, const char* characters, int length)
{
    statement_record& statement = current_statement(io);
    length = std::max(length, 0);
    if (statement.direct) {
        if (list_place_text(statement.record, statement.layout, characters, length))
            return;
        defer(statement);
    }
    add_text_copy(statement, characters, static_cast<std::size_t>(length));
}

void write_real4_item(io_state& io, float value)
{
    statement_record& statement = current_statement(io);
    if (statement.direct) {
        if (list_place_real(statement.record, statement.layout, value))
            return;
        defer(statement);
    }
    statement.items.emplace_back(value);
}

void write_int4_item(io_state& io, std::int32_t value)
{
    statement_record& statement = current_statement(io);
    if (statement.direct) {
        if (list_place_int(statement.record, statement.layout, value))
            return;
        defer(statement);
    }
    statement.items.emplace_back(value);
}

namespace {

// Writes the statement's records with `write`; a file unit's have all reached its file
// when it ends (the record a plan's line puts at once, here). An interrupt waits for
// that: the handler never finds a file with part of a record, which a short write
// leaves until the file is cut back.
template <class write_action> void write_records(transfer& on, write_action write)
{
    if (on.unit->kind != unit_kind::file) {
        on.record_start = on.unit->position;
        write();
        return;
    }
    platform::interrupt_block hold;
    cut_at_first_write(on);
    on.record_start = on.unit->position;
    write();
    if (on.unit->complete_end > 0)
        write_file_buffer(on);
}

} // namespace

void end_write(io_state& io)
{
    statement_record& statement = current_statement(io);
    transfer& on = statement.record;
    if (statement.direct) { // a console statement whose items are all placed
        end_console_record(on);
        close_statement(io);
        return;
    }
    write_records(on, [&] {
        if (statement.formatted)
            format_write(on, *statement.format, statement.cursor, statement.items);
        else
            write_list(statement);
    });
    close_statement(io);
}

void write_statement(io_state& io, int unit, std::span<const item_value> items)
{
    begin_write(io, unit);
    for (const item_value& item : items) {
        switch (item.type) {
        case item_type::text:
            write_text_item(io, item.text.data(), static_cast<int>(item.text.size()));
            break;
        case item_type::real4:
            write_real4_item(io, item.real4);
            break;
        case item_type::int4:
            write_int4_item(io, item.int4);
            break;
        }
    }
    end_write(io);
}

void write_statement(io_state& io, int unit, std::string_view format_text,
                     std::span<const item_value> items)
{
    begin_write(io, unit, format_text);
    statement_record& statement = current_statement(io);
    transfer& on = statement.record;
    write_records(on, [&] { format_write(on, *statement.format, statement.cursor, items); });
    close_statement(io);
}

// A console line of one text item that fits its record, its control the record's
// leading blank, needs no buffer: the line end owed, then the text, straight to the
// console's sink. Anything else (a file unit, a statement in progress, a longer text,
// a record already begun) goes the general way.
void write_text_statement(io_state& io, int unit, const char* characters, int length)
{
    unit_record& console = console_output_unit(io.units);
    if (unit != console_unit || io.depth != 0 || console.state.control_done ||
        static_cast<unsigned>(length) >= static_cast<unsigned>(list_record_room)) {
        write_text_statement_general(io, unit, characters, length);
        return;
    }
    console.position = 0;
    transfer& on = io.statements[0].record;
    reset_transfer(on, runtime::statement_kind::write, &console, &io.units);
    io.depth = 1;
    if (console.state.line_end_pending)
        write_console_bytes(on, *console.output, "\r\n", 2);
    write_console_bytes(on, *console.output, characters, length);
    console.state.line_end_pending = true;
    io.depth = 0; // the statement took no items and no text copies
}

void open_unit(io_state& io, int unit, const char* file_text, int length)
{
    recio::open_unit(io.units, unit, file_text, length);
}

void close_unit(io_state& io, int unit) { recio::close_unit(io.units, unit); }

} // namespace recio
