// READ statements. The program reads only from the console unit; the transfer goes
// item by item, each value stored before the next is read.
#include "recio/editors.hpp"
#include "recio/statement.hpp"
#include "recio/text/convert.hpp"
#include "recio/units/console_input.hpp"

#include <algorithm>
#include <string>

namespace recio {

namespace {

// What the format cursor does for an input statement: literals are refused, moves
// mean nothing to the program's input formats, and "/" ends the record.
class input_actions final : public format_actions {
public:
    explicit input_actions(statement_record& statement) : statement_(statement) {}

    void literal(const char*, int) override { statement_error(statement_, 6509); }
    void tab_right(int) override {}
    void tab_to(int) override {}
    void tab_left(int) override {}
    void record_end() override { finish_record(statement_.record); }

private:
    [[noreturn]] void fail(int number) override { statement_error(statement_, number); }
    statement_record& statement_;
};

const format_descriptor& next_descriptor(statement_record& statement, item_class type)
{
    input_actions actions(statement);
    return next_data_descriptor({*statement.format, statement.cursor, actions}, type);
}

unit_record& input_unit(io_state& io, statement_record& statement, int number)
{
    if (number == console_unit)
        return console_input_unit(io.units);
    statement.record.unit = &connected_unit(io, statement, number);
    statement.record.kind = runtime::statement_kind::read;
    statement_error(statement, 6419, "only the console unit is read");
}

// Out of line, so that the console statement saves no registers for it.
[[gnu::noinline]] statement_record& open_input_general(io_state& io, int number)
{
    statement_record& statement =
        open_statement(io, runtime::statement_kind::none, number, nullptr);
    unit_record& unit = input_unit(io, statement, number);
    statement.record.unit = &unit;
    statement.record.kind = runtime::statement_kind::read;
    return statement;
}

// An input statement on unit `number` (only the console is read). With no statement
// in progress, a console statement has nothing to defer and no unit to look up.
statement_record& open_input(io_state& io, int number)
{
    if (number == console_unit && io.depth == 0) {
        statement_record& statement = io.statements[0];
        io.depth = 1;
        reset_transfer(statement.record, runtime::statement_kind::read, nullptr, &io.units);
        statement.record.unit = &console_input_unit(io.units);
        clear_statement(statement, number);
        return statement;
    }
    return open_input_general(io, number);
}

// A real through F, E, D or G: the field's w characters (fewer at a record end),
// blanks dropped, or taken as zeros after BZ; an empty field is zero. Out of line, like
// the formatted text below, so that list-directed items do not carry it.
[[gnu::noinline]] void formatted_real(statement_record& statement, float& value)
{
    const format_descriptor& descriptor = next_descriptor(statement, item_class::real);
    if (!edits_reals(descriptor))
        statement_error(statement, 6206);
    int width = descriptor.w;
    int implied_digits = descriptor.d;
    transfer& on = statement.record;
    std::string field;
    for (int i = 0; i < width; ++i) {
        int c = fetch_character(on);
        if (c == '\r' || c == '\n') {
            put_back(on);
            break;
        }
        if (c == ' ') {
            if (!statement.cursor.blanks_as_zeros || field.empty())
                continue;
            c = '0';
        }
        if (field.size() + 1 >= value_text_size)
            statement_error(statement, 6103);
        field += static_cast<char>(c);
    }
    if (field.empty()) {
        value = 0.0f;
        return;
    }
    if (int error = real_from_text(field, value, implied_digits, statement.cursor.scale_factor))
        statement_error(statement, error);
}

// Apart from end_read, so that a list-directed statement does not set up the format
// walk's actions.
[[gnu::noinline]] void end_formatted_read(statement_record& statement)
{
    input_actions actions(statement);
    finish_format({*statement.format, statement.cursor, actions});
    finish_record(statement.record);
}

// A text through A (of width w, or the text's length without one).
[[gnu::noinline]] void formatted_text(statement_record& statement, char* text, int length)
{
    const format_descriptor& descriptor = next_descriptor(statement, item_class::text);
    if (descriptor.kind != entry_kind::a)
        statement_error(statement, 6205);
    int width = descriptor.w == 0 ? length : descriptor.w;
    a_input(statement.record, width, text, length);
}

// A format of exactly one A descriptor, used once, and its end: the walk to that A
// performs nothing before it, and the walk after its one item stops at the end.
bool lone_a(const compiled_format& format)
{
    const std::vector<format_entry>& entries = format.entries;
    return entries.size() == 2 && entries[0].kind == entry_kind::a &&
           entries[0].repeat == no_repeat && entries[1].kind == entry_kind::end;
}

// The cursor of a statement that has not used it yet, reset and, after the one item a
// lone A took, brought past that A as the walk would have left it.
[[gnu::noinline]] void catch_up(statement_record& statement)
{
    bool item_taken = statement.cursor_state == cursor_use::lone_a_taken;
    statement.cursor_state = cursor_use::walking;
    reset_cursor(statement.cursor);
    if (item_taken)
        (void)next_descriptor(statement, item_class::text);
}

} // namespace

void begin_read(io_state& io, int unit)
{
    statement_record& statement = open_input(io, unit);
    begin_console_read(statement.record);
    list_read_begin(statement);
}

// Only a formatted statement has a format and a cursor to walk it.
void begin_read(io_state& io, int unit, std::string_view format_text)
{
    statement_record& statement = open_input(io, unit);
    statement.formatted = true;
    statement.format = &compiled_for(statement.formats, format_text);
    if (lone_a(*statement.format)) {
        statement.cursor_state = cursor_use::lone_a_fresh;
    } else {
        statement.cursor_state = cursor_use::walking;
        reset_cursor(statement.cursor);
    }
    begin_console_read(statement.record);
}

void read_text_item(io_state& io, char* text, int length)
{
    statement_record& statement = current_statement(io);
    length = std::max(length, 0);
    if (!statement.formatted) {
        list_read_text(statement, text, length);
        return;
    }
    if (statement.cursor_state == cursor_use::lone_a_fresh) {
        statement.cursor_state = cursor_use::lone_a_taken;
        int width = statement.format->entries[0].w;
        a_input(statement.record, width == 0 ? length : width, text, length);
        return;
    }
    if (statement.cursor_state != cursor_use::walking)
        catch_up(statement);
    formatted_text(statement, text, length);
}

void read_real4_item(io_state& io, float& value)
{
    statement_record& statement = current_statement(io);
    if (!statement.formatted) {
        list_read_real4(statement, value);
        return;
    }
    if (statement.cursor_state != cursor_use::walking)
        catch_up(statement);
    formatted_real(statement, value);
}

void end_read(io_state& io)
{
    statement_record& statement = current_statement(io);
    if (!statement.formatted) {
        list_read_end(statement);
    } else if (statement.cursor_state == cursor_use::lone_a_taken) {
        finish_record(statement.record);
    } else {
        if (statement.cursor_state != cursor_use::walking)
            catch_up(statement);
        end_formatted_read(statement);
    }
    close_statement(io);
}

} // namespace recio
