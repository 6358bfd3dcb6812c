// Interim weak definitions so the tree links while the editors are being written.
#include "recio/connect.hpp"
#include "recio/console_input.hpp"
#include "recio/format.hpp"
#include "recio/format_write.hpp"
#include "recio/statement.hpp"

namespace recio {

// The definitions here are weak, so an ordinary definition of the same function replaces them at
// link time without a duplicate-symbol error.
__attribute__((weak)) void begin_read(int) { statement_error(6500); }
__attribute__((weak)) void begin_read(int, std::string_view) { statement_error(6500); }
__attribute__((weak)) void read_text_item(char*, int) { statement_error(6500); }
__attribute__((weak)) void read_real4_item(float&) { statement_error(6500); }
__attribute__((weak)) void end_read() {}
__attribute__((weak)) void begin_console_read(unit_record&) {}
// Has no value to return, so it relies on statement_error not coming back.
__attribute__((weak)) int fetch_character(unit_record&) { statement_error(6500); }
__attribute__((weak)) void put_back(unit_record&) {}
__attribute__((weak)) void finish_record(unit_record&) {}
__attribute__((weak)) void a_input(unit_record&, int, char*, int) {}
// Uses 6416, which the message table words as file or path not found.
__attribute__((weak)) void open_unit(int, const char*, int) { statement_error(6416); }

} // namespace recio
