// The editors of a statement's items: they turn them into records, and take them from
// the record in hand. Each works on one statement's transfer, knowing nothing of the
// statement around it.
#pragma once

#include "recio/items/items.hpp"
#include "recio/text/format.hpp"
#include "recio/units/records.hpp"

#include <span>

namespace recio {

// List-directed output: edits `items` into records and ends the last one.
void list_write(transfer& on, std::span<const item_value> items);

// The same one item at a time, for a statement that places each item when it is
// given: list_begin, then list_place_text, _real or _int for each item while it stays
// in the current record (false, and nothing placed, for an item that would end it),
// then list_write with the rest, going on from `layout`. A text has `length` (at
// least 0) characters.
void list_begin(transfer& on, list_layout& layout);
bool list_place_text(transfer& on, list_layout& layout, const char* characters, int length);
bool list_place_real(transfer& on, list_layout& layout, float value);
bool list_place_int(transfer& on, list_layout& layout, std::int32_t value);
void list_write(transfer& on, list_layout& layout, std::span<const item_value> items);

// Formatted output: edits `items` by the compiled format, then ends the last record
// unless a "$" or "\" was passed at the end. A statement's records start here: its
// cursor just reset, and its transfer owing no blanks and no position.
void format_write(transfer& on, const compiled_format& format, format_cursor& cursor,
                  std::span<const item_value> items);

// List-directed input of one statement, on its transfer and the state of its scan:
// its start, one item, its end.
void list_read_begin(list_read_state& state);
// How a list-directed real item is read: a plain value that ends its record, the way a
// number is typed, is converted where it lies in the record in hand, any other through
// the scan of the value text; or every value through the scan. Both read the same;
// only the tests, which hold the one to the other, ask for the scan.
enum class value_way : std::uint8_t { in_place, scan };
// A real item: scans the next value and stores it; a null value leaves `value` as it was.
void list_read_real4(transfer& on, list_read_state& state, float& value,
                     value_way way = value_way::in_place);
// A text item of `length` characters: the value's characters, blank-filled or cut; a
// null value leaves the text as it was.
void list_read_text(transfer& on, list_read_state& state, char* text, int length);
// The last record is finished unless a value already did it.
void list_read_end(transfer& on, const list_read_state& state);

// Formatted input of one item through an A edit descriptor of width w into a text of n
// characters, blank-filled; a record end stops the transfer and stays in the record.
void a_input(transfer& on, int w, char* text, int n);

} // namespace recio
