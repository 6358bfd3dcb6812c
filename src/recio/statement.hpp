// I/O statements: begin, one call per item, end, each on the program's io_state. A
// statement owns its compiled format, its item list and the copies of its text items
// until it ends.
#pragma once

#include "recio/io_state.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace recio {

// Output statements.
void begin_write(io_state& io, int unit);                               // list-directed
void begin_write(io_state& io, int unit, std::string_view format_text); // formatted
void write_text_item(io_state& io, const char* characters, int length);
void write_real4_item(io_state& io, float value);
void write_int4_item(io_state& io, std::int32_t value);
void end_write(io_state& io);

// A list-directed WRITE of one text item: the bytes, system calls and errors of
// begin_write, write_text_item and end_write.
void write_text_statement(io_state& io, int unit, const char* characters, int length);

// A formatted WRITE of items given all at once: the records, system calls and errors of
// begin_write, an item call for each and end_write. The items are edited where they
// lie, without copies: nothing can change them before the statement ends.
void write_statement(io_state& io, int unit, std::string_view format_text,
                     std::span<const item_value> items);
// The same for a list-directed WRITE.
void write_statement(io_state& io, int unit, std::span<const item_value> items);

// Input statements: the transfer goes item by item, each value stored at once.
void begin_read(io_state& io, int unit);
void begin_read(io_state& io, int unit, std::string_view format_text);
void read_text_item(io_state& io, char* text, int length); // fixed-length text, blank-filled
void read_real4_item(io_state& io, float& value);
void end_read(io_state& io);

// Connects `unit` to the file named by the first `length` characters of `file_text`
// (an OPEN statement), and closes it (a CLOSE statement; a unit not connected is left
// alone).
void open_unit(io_state& io, int unit, const char* file_text, int length);
void close_unit(io_state& io, int unit);

// Drops every statement in progress (after an error has ended them).
void abandon_statements(io_state& io);

// The bytes one formatted WRITE of `items` by `format_text` puts into a file unit:
// every record followed by CR LF, the last one too unless a "$" or "\" ends the
// format. It raises the run-time errors such a WRITE raises (a format error, a type
// mismatch), as a WRITE statement whose unit has no name. It needs no io_state:
//
//     std::string line = recio::format_record("(A5,F6.2,I3)", {{"fix"}, {43.5f}, {10}});
//
// gives "fix   43.50 10\r\n". Text items are used where they are, not copied.
std::string format_record(std::string_view format_text, std::span<const item_value> items);
std::string format_record(std::string_view format_text, std::initializer_list<item_value> items);

// A format text compiled once for the many records a caller edits with it, each the
// bytes and the errors format_record gives for the same items. The bytes stay valid
// until the next record is edited:
//
//     recio::record_format data("(A5,F6.2,I3)");
//     std::string_view line = data.edit({{"fix"}, {43.5f}, {10}});
class record_format {
public:
    explicit record_format(std::string_view format_text);
    record_format(const record_format&) = delete;
    record_format& operator=(const record_format&) = delete;

    std::string_view edit(std::span<const item_value> items);
    std::string_view edit(std::initializer_list<item_value> items)
    {
        return edit(std::span<const item_value>(items.begin(), items.size()));
    }

    // The same bytes put straight into `destination`, the caller's block: their count.
    // Bytes that do not fit raise F6422 (no room), as a full device does.
    std::size_t edit_into(std::span<const item_value> items, std::span<char> destination);

private:
    // The caller's block as a sink.
    class block_sink final : public sink {
    public:
        std::span<char> room;
        std::size_t used = 0;
        int write(const char* bytes, std::size_t count) override;
        int cut(long long) override { return 0; }
        int close() override { return 0; }
    };

    void run(std::span<const item_value> items);

    compiled_format format_;
    format_cursor cursor_;
    memory_sink out_;
    block_sink block_;
    unit_record unit_; // a file unit in memory, with no name
};

// ---- for the statements' own editors ----

// The innermost statement in progress.
inline statement_record& current_statement(io_state& io)
{
    return io.statements[io.depth > 0 ? io.depth - 1 : 0];
}

// A statement record made ready for a new statement on unit `unit_number`: no items,
// no text copies, nothing placed (its transfer is reset by the caller).
inline void clear_statement(statement_record& statement, int unit_number)
{
    statement.unit_number = unit_number;
    statement.formatted = false;
    statement.direct = false;
    statement.placed_count = 0;
    statement.items.clear();
    statement.text_copies.size = 0;
}

// Opens a statement record of `kind` (saving any statement in progress) and closes it.
statement_record& open_statement(io_state& io, runtime::statement_kind kind, int unit_number,
                                 unit_record* unit);
void close_statement(io_state& io);

// Raises run-time error `number` for the statement and its unit.
[[noreturn]] void statement_error(const statement_record& statement, int number,
                                  std::string_view detail = {});

// The unit a statement names by number: F6314 out of range, F6419 not connected.
unit_record& connected_unit(io_state& io, statement_record& statement, int number);

} // namespace recio
