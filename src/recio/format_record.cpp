// One formatted WRITE into memory, without units or statements around it.
#include "recio/editors.hpp"
#include "recio/statement.hpp"

namespace recio {

std::string format_record(std::string_view format_text, std::span<const item_value> items)
{
    memory_sink out;
    unit_record unit;
    unit.kind = unit_kind::file;
    unit.carriage_control = carriage_mode::as_is;
    unit.output = &out;
    unit.buffer.reset(new char[file_buffer_size]); // filled before it is read
    unit.buffer_size = file_buffer_size;
    unit.last = file_buffer_size - 1;
    // No text compiles to more entries or literal characters than it has characters.
    compiled_format format;
    format.entries.reserve(format_text.size() + 1);
    format.text.reserve(format_text.size());
    compile_format(format_text, format);
    format_cursor cursor;
    reset_cursor(cursor);
    transfer on = start_transfer(runtime::statement_kind::write, &unit);
    format_write(on, format, cursor, items);
    write_file_buffer(on);
    return std::move(out.bytes);
}

std::string format_record(std::string_view format_text, std::initializer_list<item_value> items)
{
    return format_record(format_text, std::span<const item_value>(items.begin(), items.size()));
}

} // namespace recio
