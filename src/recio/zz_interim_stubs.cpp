// Interim weak definitions so the tree links while the editors are being written.
#include "recio/connect.hpp"
#include "recio/console_input.hpp"
#include "recio/format.hpp"
#include "recio/format_write.hpp"
#include "recio/statement.hpp"

namespace recio {

__attribute__((weak)) void compile_format(std::string_view, compiled_format& out)
{
    out.entries.clear();
}
__attribute__((weak)) void reset_cursor(format_cursor& cursor) { cursor = format_cursor{}; }
__attribute__((weak)) void format_write(statement_record&) { statement_error(6989); }
__attribute__((weak)) void finish_format(statement_record&) {}
__attribute__((weak)) const format_descriptor& next_data_descriptor(statement_record&, item_class)
{
    statement_error(6989);
}
__attribute__((weak)) void begin_read(int) { statement_error(6500); }
__attribute__((weak)) void begin_read(int, std::string_view) { statement_error(6500); }
__attribute__((weak)) void read_text_item(char*, int) { statement_error(6500); }
__attribute__((weak)) void read_real4_item(float&) { statement_error(6500); }
__attribute__((weak)) void end_read() {}
__attribute__((weak)) void begin_console_read(unit_record&) {}
__attribute__((weak)) int fetch_character(unit_record&) { statement_error(6500); }
__attribute__((weak)) void put_back(unit_record&) {}
__attribute__((weak)) void finish_record(unit_record&) {}
__attribute__((weak)) void a_input(unit_record&, int, char*, int) {}
__attribute__((weak)) void open_unit(int, const char*, int) { statement_error(6416); }

} // namespace recio
