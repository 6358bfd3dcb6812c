// Formatted WRITEs into memory, without units or statements around them.
#include "recio/items/editors.hpp"
#include "recio/statement.hpp"

namespace recio {

record_format::record_format(std::string_view format_text)
{
    unit_.kind = unit_kind::file;
    unit_.carriage_control = carriage_mode::as_is;
    compile_format(format_text, format_);
}

std::size_t record_format::edit_into(std::span<const item_value> items, std::span<char> block)
{
    // What an edit that failed left behind is dropped: each edit starts the block anew.
    attach_block(unit_, block);
    reset_cursor(cursor_);
    transfer on = start_transfer(runtime::statement_kind::write, &unit_);
    format_write(on, format_, cursor_, items);
    return block_used(unit_);
}

std::string format_record(std::string_view format_text, std::span<const item_value> items)
{
    compiled_format format;
    compile_format(format_text, format);
    format_cursor cursor;
    reset_cursor(cursor);
    memory_sink out;
    std::unique_ptr<unit_record> unit = make_file_record(0, &out, std::string(), true);
    transfer on = start_transfer(runtime::statement_kind::write, unit.get());
    format_write(on, format, cursor, items);
    write_file_buffer(on); // a record a "$" left open
    return std::move(out.bytes);
}

std::string format_record(std::string_view format_text, std::initializer_list<item_value> items)
{
    return format_record(format_text, std::span<const item_value>(items.begin(), items.size()));
}

} // namespace recio
