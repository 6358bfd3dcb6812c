// READ statements. The program reads only from the console unit; the transfer goes
// item by item, each value stored before the next is read.
#include "platform/fd.hpp"
#include "recio/console_input.hpp"
#include "recio/format.hpp"
#include "recio/list_read.hpp"
#include "recio/statement.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace recio {

namespace {

unit_record& input_unit(int number)
{
    if (number == console_unit) {
        unit_record& unit = console_input_unit();
        unit.handle = platform::stdin_fd;
        return unit;
    }
    unit_record* unit = &connected_unit(number);
    current_statement().unit = unit;
    current_statement().kind = runtime::statement_kind::read;
    statement_error(6419, "only the console unit is read");
}

void begin_input(int number, std::optional<std::string_view> format_text)
{
    statement_record& statement = open_statement(runtime::statement_kind::none, number, nullptr);
    unit_record& unit = input_unit(number);
    statement.unit = &unit;
    statement.kind = runtime::statement_kind::read;
    statement.formatted = format_text.has_value();
    if (format_text)
        compile_format(*format_text, statement.format);
    reset_cursor(statement.cursor);
    begin_console_read(unit);
    if (!statement.formatted)
        list_read_begin(statement);
}

// A real through F, E, D or G: the field's w characters (fewer at a record end),
// blanks dropped, or taken as zeros after BZ; an empty field is zero.
void formatted_real(statement_record& statement, float& value)
{
    const format_descriptor& descriptor = next_data_descriptor(statement, item_class::real);
    if (!edits_reals(descriptor))
        statement_error(6206);
    int width = descriptor.w;
    int implied_digits = descriptor.d;
    unit_record& unit = *statement.unit;
    std::string field;
    for (int i = 0; i < width; ++i) {
        int c = fetch_character(unit);
        if (c == '\r' || c == '\n') {
            put_back(unit);
            break;
        }
        if (c == ' ') {
            if (!statement.cursor.blanks_as_zeros || field.empty())
                continue;
            c = '0';
        }
        if (field.size() + 1 >= value_text_size)
            statement_error(6103);
        field += static_cast<char>(c);
    }
    value =
        field.empty() ? 0.0f : real_from_text(field, implied_digits, statement.cursor.scale_factor);
}

} // namespace

void begin_read(int unit) { begin_input(unit, std::nullopt); }

void begin_read(int unit, std::string_view format_text) { begin_input(unit, format_text); }

void read_text_item(char* text, int length)
{
    statement_record& statement = current_statement();
    length = std::max(length, 0);
    if (!statement.formatted) {
        list_read_text(statement, text, length);
        return;
    }
    const format_descriptor& descriptor = next_data_descriptor(statement, item_class::text);
    if (descriptor.kind != entry_kind::a)
        statement_error(6205);
    int width = descriptor.w == 0 ? length : descriptor.w;
    a_input(*statement.unit, width, text, length);
}

void read_real4_item(float& value)
{
    statement_record& statement = current_statement();
    if (statement.formatted)
        formatted_real(statement, value);
    else
        list_read_real4(statement, value);
}

void end_read()
{
    statement_record& statement = current_statement();
    if (statement.formatted) {
        finish_format(statement);
        finish_record(*statement.unit);
    } else {
        list_read_end(statement);
    }
    close_statement();
}

} // namespace recio
