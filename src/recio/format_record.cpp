// Formatted WRITEs into memory, without units or statements around them.
#include "recio/editors.hpp"
#include "recio/statement.hpp"

#include <cerrno>
#include <cstring>

namespace recio {

record_format::record_format(std::string_view format_text)
{
    unit_.kind = unit_kind::file;
    unit_.carriage_control = carriage_mode::as_is;
    unit_.output = &out_;
    unit_.buffer.reset(new char[file_buffer_size]); // filled before it is read
    unit_.buffer_size = file_buffer_size;
    unit_.last = file_buffer_size - 1;
    compile_format(format_text, format_);
}

int record_format::block_sink::write(const char* bytes, std::size_t count)
{
    if (count > room.size() - used)
        return ENOSPC;
    std::memcpy(room.data() + used, bytes, count);
    used += count;
    return 0;
}

void record_format::run(std::span<const item_value> items)
{
    // What an edit that failed left behind is dropped.
    unit_.position = 0;
    unit_.complete_end = 0;
    reset_cursor(cursor_);
    transfer on = start_transfer(runtime::statement_kind::write, &unit_);
    format_write(on, format_, cursor_, items);
    write_file_buffer(on);
}

std::string_view record_format::edit(std::span<const item_value> items)
{
    out_.bytes.clear();
    unit_.output = &out_;
    run(items);
    return out_.bytes;
}

std::size_t record_format::edit_into(std::span<const item_value> items, std::span<char> destination)
{
    block_.room = destination;
    block_.used = 0;
    unit_.output = &block_;
    run(items);
    return block_.used;
}

std::string format_record(std::string_view format_text, std::span<const item_value> items)
{
    return std::string(record_format(format_text).edit(items));
}

std::string format_record(std::string_view format_text, std::initializer_list<item_value> items)
{
    return format_record(format_text, std::span<const item_value>(items.begin(), items.size()));
}

} // namespace recio
