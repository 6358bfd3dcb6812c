// A WRITE whose items are given in one call against the begin, item and end calls it
// stands for: the same console bytes, the same file records and the same error, with
// its statement alone or inside a console statement already in progress.
#include "recio/process.hpp"
#include "recio/statement.hpp"
#include "recio/units/unit.hpp"
#include "support/memory_console.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Holds the one-call form of WRITE to the begin, item and end calls by running both on the same
// unit, format and items. Each run gets a fresh console and memory file, performs the statement
// twice, closes everything, and returns the bytes and the error it saw as one value. The table
// supplies successes, format mismatches and bad units, and each row runs both alone and inside an
// open console statement. The result of the separate calls is the expected one.
struct outcome {
    std::string console;
    std::string file;
    int error = 0;
    runtime::statement_kind kind = runtime::statement_kind::none;
    std::string unit_name;
};

bool operator==(const outcome& a, const outcome& b)
{
    return a.console == b.console && a.file == b.file && a.error == b.error && a.kind == b.kind &&
           a.unit_name == b.unit_name;
}

// GoogleTest prints both outcomes through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& out, const outcome& o)
{
    return out << "console \"" << o.console << "\" file \"" << o.file << "\" error " << o.error
               << " on " << o.unit_name;
}

// Passes each item to the call for its type, between one begin and one end. An error thrown part
// way leaves the statement open; run() abandons it.
void item_calls(recio::io_state& io, int unit, std::optional<std::string_view> format,
                const std::vector<recio::item_value>& items)
{
    if (format)
        recio::begin_write(io, unit, *format);
    else
        recio::begin_write(io, unit);
    for (const recio::item_value& item : items) {
        switch (item.type) {
        case recio::item_type::text:
            recio::write_text_item(io, item.text.data(), static_cast<int>(item.text.size()));
            break;
        case recio::item_type::real4:
            recio::write_real4_item(io, item.real4);
            break;
        case recio::item_type::int4:
            recio::write_int4_item(io, item.int4);
            break;
        }
    }
    recio::end_write(io);
}

// The statement on `unit` (4 is a file unit in memory), twice, so a kept compiled
// format is met again; `inside` opens a console statement around the first.
outcome run(bool one_call, int unit, std::optional<std::string_view> format,
            const std::vector<recio::item_value>& items, bool inside)
{
    support::memory_console console("");
    recio::io_state& io = console.io;
    recio::memory_sink file;
    // Unit 4 is connected even when the statement goes elsewhere, because the close at the end is
    // unconditional.
    recio::connect_unit(io.units, recio::make_file_record(4, &file, "results.txt", true));
    outcome result;
    try {
        for (int pass = 0; pass < 2; ++pass) {
            // On the first pass the outer statement stays open across the tested one: "outer" is
            // given before it and 2.5 after it, so the inner statement must leave the outer one
            // usable.
            if (inside && pass == 0) {
                recio::begin_write(io, recio::console_unit);
                recio::write_text_item(io, "outer", 5);
            }
            if (!one_call)
                item_calls(io, unit, format, items);
            else if (format)
                recio::write_statement(io, unit, *format, items);
            else
                recio::write_statement(io, unit, items);
            if (inside && pass == 0) {
                recio::write_real4_item(io, 2.5f);
                recio::end_write(io);
            }
        }
    } catch (const runtime::run_time_error& failure) {
        // The error may leave two statements open, the tested one and the outer one. They are
        // dropped before the close and termination below; a second pass is not tried.
        recio::abandon_statements(io);
        result.error = failure.number;
        result.kind = failure.kind;
        result.unit_name = failure.unit_name;
    }
    // Both calls come before the bytes are copied, so that output still pending, such as the
    // console's last line end, is part of the comparison.
    recio::close_unit(io, 4);
    recio::termination(io);
    result.console = console.output.bytes;
    result.file = file.bytes;
    return result;
}

TEST(WriteStatement, ItemsGivenAtOnceWriteAndFailAsTheItemCalls)
{
    const std::string_view data_format =
        "(2X,A5,4X,F5.2,4X,F4.0,4X,F4.1,2X,F5.1,3X,F5.1,3X,F5.1,5X,I3,14X,F5.1,6X,F5.2)";
    const std::vector<recio::item_value> record = {
        "fix  ", 43.0f, 44.0f, 10.5f, 45.0f, 15.0f, 35.2345f, std::int32_t{10}, 60.6f, 1.66f};
    const std::vector<recio::item_value> reals = {1.5f, -2.25f, 1e9f, 3.0f, 0.1f, 7.0f};
    const std::vector<recio::item_value> texts = {"         ", "slope", "   ", "", " Rb "};
    const std::vector<recio::item_value> long_list = {
        "a text of some length",
        1.0f,
        2.0f,
        std::int32_t{-3},
        4.0f,
        5.0f,
        "another text that goes past the end of the record",
        6.0f};
    // The reference member avoids copying the item lists. For the row with {} it binds to a
    // temporary vector, which lives as long as the array because the row is initialized with
    // braces.
    struct statement_case {
        int unit;
        std::optional<std::string_view> format;
        const std::vector<recio::item_value>& items;
    };
    // In the mismatch row "fix  " takes A5 and 43.0 takes F5.2; the format then starts over, and
    // the third item, 44.0, meets A5.
    const statement_case cases[] = {
        {4, data_format, record},
        {4, "(F6.2)", reals},         // format reversion: a record per item
        {4, "(2X,A5,F5.2)", record},  // a mismatch at the third item
        {4, "(I3)", reals},           // at the first
        {4, "('only literals')", {}}, // no items
        {recio::console_unit, "(1X,F5.1,1X,F5.1)", reals},
        {7, "(F5.1)", reals},     // not connected
        {40000, "(F5.1)", reals}, // out of range
        {recio::console_unit, std::nullopt, texts},
        {recio::console_unit, std::nullopt, reals},
        {recio::console_unit, std::nullopt, long_list},
        {4, std::nullopt, long_list},
        {7, std::nullopt, texts},
    };
    for (const statement_case& c : cases) {
        for (bool inside : {false, true}) {
            // Any difference in bytes, error number, statement kind or unit name fails the row.
            outcome expected = run(false, c.unit, c.format, c.items, inside);
            EXPECT_EQ(run(true, c.unit, c.format, c.items, inside), expected)
                << "unit " << c.unit << " format " << c.format.value_or("(list)") << " inside "
                << inside;
        }
    }
}

} // namespace
