// What a statement's editors take and keep: the items of an output statement, where a
// list-directed statement stands in its record, and the scan of list-directed input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace recio {

enum class item_type : std::uint8_t { text, real4, int4 };

// One item of an output statement as the editors see it: a text (its characters stay
// the caller's), a single-precision real or a 4-byte integer. Only the member its type
// names holds a value: an item is made in a store or two.
struct item_value {
    item_type type;
    union {
        std::string_view text;
        float real4;
        std::int32_t int4;
    };

    constexpr item_value(std::string_view characters) : type(item_type::text), text(characters) {}
    constexpr item_value(const char* characters) : item_value(std::string_view(characters)) {}
    constexpr item_value(float value) : type(item_type::real4), real4(value) {}
    constexpr item_value(std::int32_t value) : type(item_type::int4), int4(value) {}
};

// The longest field of formatted input.
inline constexpr int value_text_size = 260;
// A list-directed value is read whatever its length; past this many characters only
// the bytes a number can hold still join it (list_read.cpp).
inline constexpr std::size_t longest_any_value = value_text_size - 1;

enum class scan_mode : std::uint8_t { plain, parenthesised, quoted };

// Where the scan of a list-directed input statement stands.
struct list_read_state {
    char last_separator = ',';
    std::int32_t repeat_remaining = 0;
    bool record_finished = false;
    scan_mode mode = scan_mode::plain;
    char quote = 0;
    std::string value_text;
};

// Where a list-directed statement stands in its current record: the columns left of
// the 79 a record takes, and whether the last item was a number (the next number then
// gets a separating blank).
inline constexpr int list_record_room = 79;

struct list_layout {
    int room = list_record_room;
    bool after_number = false;
};

} // namespace recio
