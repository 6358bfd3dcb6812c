// READ statements. The program reads only from the console unit; the transfer goes
// item by item, each value stored before the next is read.
#include "recio/items/editors.hpp"
#include "recio/statement.hpp"
#include "recio/text/convert.hpp"
#include "recio/units/console_input.hpp"

#include <algorithm>

namespace recio {

namespace {

bool is_record_end(char c) { return c == '\n' || c == '\r'; }

// What the format cursor does for an input statement: literals are refused, moves
// mean nothing to the program's input formats, and "/" ends the record.
class input_actions final : public format_actions {
public:
    explicit input_actions(transfer& on) : on_(on) {}

    void literal(const char*, int) override { transfer_error(on_, 6509); }
    void tab_right(int) override {}
    void tab_to(int) override {}
    void tab_left(int) override {}
    void record_end() override { finish_record(on_); }

private:
    [[noreturn]] void fail(int number) override { transfer_error(on_, number); }
    transfer& on_;
};

const format_descriptor& next_descriptor(transfer& on, formatted_input& formatted, item_class type)
{
    input_actions actions(on);
    return next_data_descriptor({*formatted.format, formatted.cursor, actions}, type);
}

// A real through F, E, D or G: the field's w characters (fewer at a record end),
// blanks dropped, or taken as zeros after BZ; an empty field is zero.
void formatted_real(transfer& on, formatted_input& formatted, float& value)
{
    const format_descriptor& descriptor = next_descriptor(on, formatted, item_class::real);
    if (!edits_reals(descriptor))
        transfer_error(on, 6206);
    char field[value_text_size];
    int length = 0;
    int left = descriptor.w;
    while (left > 0) {
        std::string_view bytes = record_in_hand(on);
        std::size_t n = 0;
        for (; n < bytes.size() && left > 0; ++n, --left) {
            char c = bytes[n];
            if (is_record_end(c)) {
                left = 0;
                break;
            }
            if (c == ' ') {
                if (!formatted.cursor.blanks_as_zeros || length == 0)
                    continue;
                c = '0';
            }
            if (length + 1 >= value_text_size) {
                take_from_record(on, static_cast<int>(n + 1));
                transfer_error(on, 6103);
            }
            field[length++] = c;
        }
        take_from_record(on, static_cast<int>(n));
    }
    if (length == 0) {
        value = 0.0f;
        return;
    }
    std::string_view text(field, static_cast<std::size_t>(length));
    if (int error = real_from_text(text, value, descriptor.d, formatted.cursor.scale_factor))
        transfer_error(on, error);
}

void end_formatted_read(transfer& on, formatted_input& formatted)
{
    input_actions actions(on);
    finish_format({*formatted.format, formatted.cursor, actions});
    finish_record(on);
}

// A text through A (of width w, or the text's length without one).
void formatted_text(transfer& on, formatted_input& formatted, char* text, int length)
{
    const format_descriptor& descriptor = next_descriptor(on, formatted, item_class::text);
    if (descriptor.kind != entry_kind::a)
        transfer_error(on, 6205);
    int width = descriptor.w == 0 ? length : descriptor.w;
    a_input(on, width, text, length);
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
void catch_up(transfer& on, formatted_input& formatted)
{
    bool item_taken = formatted.cursor_state == cursor_use::lone_a_taken;
    formatted.cursor_state = cursor_use::walking;
    reset_cursor(formatted.cursor);
    if (item_taken)
        (void)next_descriptor(on, formatted, item_class::text);
}

} // namespace

void begin_read(io_state& io, int unit)
{
    statement_record& statement = open_statement(io, runtime::statement_kind::read, unit);
    list_input& list = statement.state.emplace<list_input>();
    begin_console_read(statement.record);
    list_read_begin(list.scan);
}

// Only a formatted statement has a format and a cursor to walk it.
void begin_read(io_state& io, int unit, std::string_view format_text)
{
    statement_record& statement = open_statement(io, runtime::statement_kind::read, unit);
    formatted_input& formatted = statement.state.emplace<formatted_input>();
    formatted.format = &compiled_for(statement.formats, format_text);
    if (lone_a(*formatted.format)) {
        formatted.cursor_state = cursor_use::lone_a_fresh;
    } else {
        formatted.cursor_state = cursor_use::walking;
        reset_cursor(formatted.cursor);
    }
    begin_console_read(statement.record);
}

void read_text_item(io_state& io, char* text, int length)
{
    statement_record& statement = current_statement(io);
    transfer& on = statement.record;
    length = std::max(length, 0);
    if (auto* list = std::get_if<list_input>(&statement.state)) {
        list_read_text(on, list->scan, text, length);
        return;
    }
    auto& formatted = std::get<formatted_input>(statement.state);
    if (formatted.cursor_state == cursor_use::lone_a_fresh) {
        formatted.cursor_state = cursor_use::lone_a_taken;
        int width = formatted.format->entries[0].w;
        a_input(on, width == 0 ? length : width, text, length);
        return;
    }
    if (formatted.cursor_state != cursor_use::walking)
        catch_up(on, formatted);
    formatted_text(on, formatted, text, length);
}

void read_real4_item(io_state& io, float& value)
{
    statement_record& statement = current_statement(io);
    transfer& on = statement.record;
    if (auto* list = std::get_if<list_input>(&statement.state)) {
        list_read_real4(on, list->scan, value);
        return;
    }
    auto& formatted = std::get<formatted_input>(statement.state);
    if (formatted.cursor_state != cursor_use::walking)
        catch_up(on, formatted);
    formatted_real(on, formatted, value);
}

void end_read(io_state& io)
{
    statement_record& statement = current_statement(io);
    transfer& on = statement.record;
    if (auto* list = std::get_if<list_input>(&statement.state)) {
        list_read_end(on, list->scan);
    } else {
        auto& formatted = std::get<formatted_input>(statement.state);
        if (formatted.cursor_state == cursor_use::lone_a_taken) {
            finish_record(on);
        } else {
            if (formatted.cursor_state != cursor_use::walking)
                catch_up(on, formatted);
            end_formatted_read(on, formatted);
        }
    }
    close_statement(io);
}

} // namespace recio
