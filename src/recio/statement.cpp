// WRITE statements, the statement stack, and the connection statements.
#include "recio/statement.hpp"

#include "platform/signals.hpp"
#include "recio/items/editors.hpp"
#include "recio/units/connect.hpp"

#include <algorithm>
#include <cstring>

namespace recio {

namespace {

// A direct statement goes on as one that waits for its end: what it placed leaves
// the unit's buffer (a statement inside it may use the buffer) and comes back at
// end_write, before its further items.
void make_way(statement_record& statement)
{
    auto* list = std::get_if<list_output>(&statement.state);
    if (!list || !list->direct)
        return;
    std::string_view placed = record_so_far(statement.record);
    std::memcpy(list->placed, placed.data(), placed.size());
    list->placed_count = static_cast<int>(placed.size());
    drop_record(statement.record);
    list->direct = false;
}

// A list-directed statement that waited: what it placed first, then its items.
void write_list(statement_record& statement, list_output& list)
{
    transfer& on = statement.record;
    if (list.placed_count == 0) {
        list_write(on, statement.items);
        return;
    }
    int blanks = on.pending_blanks;
    on.pending_blanks = 0;
    put_chars(on, list.placed_count, list.placed);
    on.pending_blanks = blanks;
    list_write(on, list.layout, statement.items);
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

// A text item that waits for the statement's end, as a copy.
void add_text_copy(statement_record& statement, const char* characters, std::size_t count)
{
    make_room(statement, count);
    text_store& copies = statement.text_copies;
    char* copy = copies.chars.get() + copies.size;
    if (count > 0)
        std::memcpy(copy, characters, count);
    copies.size += count;
    statement.items.emplace_back(std::string_view(copy, count));
}

// The items kept until the statement's end, done with.
void clear_items(statement_record& statement)
{
    statement.items.clear();
    statement.text_copies.size = 0;
}

// The list-directed statement in progress that still places its items when they are
// given, or null.
list_output* placing(statement_record& statement)
{
    auto* list = std::get_if<list_output>(&statement.state);
    return list && list->direct ? list : nullptr;
}

// Writes the statement's records with `write`, the first starting where the unit's
// buffer stands; a file unit's have all reached its file when it ends. An interrupt
// waits for that: the handler never finds a file with part of a record, which a short
// write leaves until the file is cut back.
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
}

} // namespace

unit_record& numbered_unit(io_state& io, statement_record& statement, runtime::statement_kind kind,
                           int number)
{
    if (number < -32767 || number > 32767)
        statement_error(statement, 6314);
    unit_record* unit = find_unit(io.units, number);
    if (!unit)
        statement_error(statement, 6419);
    if (kind == runtime::statement_kind::read) {
        statement.record.unit = unit;
        statement.record.kind = kind;
        statement_error(statement, 6419, "only the console unit is read");
    }
    return *unit;
}

[[gnu::cold]] void make_way_inside(io_state& io)
{
    if (io.depth == max_statement_depth)
        runtime::raise_error(6700, runtime::statement_kind::none, {});
    make_way(current_statement(io));
}

void close_statement(io_state& io)
{
    if (io.depth > 0) {
        --io.depth;
        io.innermost = &io.statements[io.depth > 0 ? io.depth - 1 : 0];
    }
}

void abandon_statements(io_state& io)
{
    while (io.depth > 0) {
        clear_items(current_statement(io));
        close_statement(io);
    }
}

void statement_error(const statement_record& statement, int number, std::string_view detail)
{
    transfer_error(statement.record, number, detail);
}

void begin_write(io_state& io, int unit)
{
    statement_record& statement = open_statement(io, runtime::statement_kind::write, unit);
    list_output& list = statement.state.emplace<list_output>();
    if (statement.record.unit->kind == unit_kind::console) {
        list.direct = true;
        list_begin(statement.record, list.layout);
    }
}

void begin_write(io_state& io, int unit, std::string_view format_text)
{
    statement_record& statement = open_statement(io, runtime::statement_kind::write, unit);
    formatted_output& formatted = statement.state.emplace<formatted_output>();
    formatted.format = &compiled_for(statement.formats, format_text);
    reset_cursor(formatted.cursor);
}

void write_text_item(io_state& io, const char* characters, int length)
{
    statement_record& statement = current_statement(io);
    length = std::max(length, 0);
    if (list_output* list = placing(statement)) {
        if (list_place_text(statement.record, list->layout, characters, length))
            return;
        make_way(statement);
    }
    add_text_copy(statement, characters, static_cast<std::size_t>(length));
}

void write_real4_item(io_state& io, float value)
{
    statement_record& statement = current_statement(io);
    if (list_output* list = placing(statement)) {
        if (list_place_real(statement.record, list->layout, value))
            return;
        make_way(statement);
    }
    statement.items.emplace_back(value);
}

void write_int4_item(io_state& io, std::int32_t value)
{
    statement_record& statement = current_statement(io);
    if (list_output* list = placing(statement)) {
        if (list_place_int(statement.record, list->layout, value))
            return;
        make_way(statement);
    }
    statement.items.emplace_back(value);
}

void end_write(io_state& io)
{
    statement_record& statement = current_statement(io);
    transfer& on = statement.record;
    if (placing(statement)) { // a console statement whose items are all placed
        end_record(on);
        close_statement(io);
        return;
    }
    write_records(on, [&] {
        if (auto* formatted = std::get_if<formatted_output>(&statement.state))
            format_write(on, *formatted->format, formatted->cursor, statement.items);
        else
            write_list(statement, std::get<list_output>(statement.state));
    });
    clear_items(statement);
    close_statement(io);
}

// A console line of one text that fits its record, with no statement in progress and
// no record begun on the device, is the text behind a blank: it is written from where
// it lies (write_console_line), with no copy into the buffer and no items placed. These
// are the dialogue's prompts, a dozen a calculation. Everything else goes item by item.
void write_statement(io_state& io, int unit, std::span<const item_value> items)
{
    if (items.size() == 1 && items[0].type == item_type::text && unit == console_unit &&
        io.depth == 0 && items[0].text.size() < static_cast<std::size_t>(list_record_room) &&
        !console_output_unit(io.units).state.control_done) {
        statement_record& statement = open_statement(io, runtime::statement_kind::write, unit);
        write_console_line(statement.record, items[0].text.data(),
                           static_cast<int>(items[0].text.size()));
        close_statement(io);
        return;
    }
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
    auto& formatted = std::get<formatted_output>(statement.state);
    transfer& on = statement.record;
    write_records(on, [&] { format_write(on, *formatted.format, formatted.cursor, items); });
    close_statement(io);
}

void open_unit(io_state& io, int unit, const char* file_text, int length)
{
    recio::open_unit(io.units, unit, file_text, length);
}

void close_unit(io_state& io, int unit) { recio::close_unit(io.units, unit); }

} // namespace recio
