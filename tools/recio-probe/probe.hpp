// recio-probe: runs single I/O statements from the command line.
#pragma once

#include "recio/io_state.hpp"

#include <string_view>
#include <vector>

namespace probe {

// Adds one item ("i:N", "r:DECIMAL", "x:HHHHHHHH", "t:TEXT") to the statement in progress.
// Returns false when the item cannot be parsed.
bool add_write_item(recio::io_state& io, std::string_view item);

// Adds every item; on a bad one, says so on stderr, drops the statement and
// returns false.
bool add_write_items(recio::io_state& io, const std::vector<std::string_view>& items);

// Parses "r:DECIMAL" (the nearest single-precision value) or "x:HHHHHHHH" (those bits).
bool parse_real_item(std::string_view item, float& value);

// The accepted item forms, for the message about a bad item.
inline constexpr std::string_view write_item_forms = "i:N, r:DECIMAL, x:HHHHHHHH or t:TEXT";
inline constexpr std::string_view real_item_forms = "r:DECIMAL or x:HHHHHHHH";

// Says on stderr that `item` is not one of `forms`.
void report_bad_item(std::string_view item, std::string_view forms);

// Each runs inside the normal start-up and exit path and returns the dialogue-like status.
int run_list(recio::io_state& io, const std::vector<std::string_view>& items);
int run_write(recio::io_state& io, std::string_view format_text,
              const std::vector<std::string_view>& items);
int run_read_real(recio::io_state& io, const std::vector<std::string_view>& items);
// Connects unit 4 to NAME, writes each line as a record with "(A)", closes unit 4.
int run_open(recio::io_state& io, std::string_view name,
             const std::vector<std::string_view>& lines);

} // namespace probe
