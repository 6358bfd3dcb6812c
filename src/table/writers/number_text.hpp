// The texts of the floats a table writes, each the shortest that reads back to the same
// float (float_text), kept so that a value that comes again is not converted again.
#pragma once

#include "table/values/float_text.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace table {

// The text of a column's last value: most columns of a table repeat from one row to
// the next (the site for every row, the declination for every time of a day), and the
// shortest text of a real costs more than the row's other work.
class last_float_text {
public:
    std::string_view of(float value)
    {
        auto bits = std::bit_cast<std::uint32_t>(value);
        if (!known_ || bits != bits_) {
            size_ = static_cast<std::size_t>(float_text(value, text_) - text_);
            bits_ = bits;
            known_ = true;
        }
        return {text_, size_};
    }

private:
    char text_[24];
    std::size_t size_ = 0;
    std::uint32_t bits_ = 0;
    bool known_ = false;
};

// The texts of the values a table's times take, kept by their bits: the times of a
// day come again for every day and code, and most of them find their text here.
class kept_float_texts {
public:
    kept_float_texts() : entries_(std::make_unique<entry[]>(slots)) {}

    std::string_view of(float value)
    {
        auto bits = std::bit_cast<std::uint32_t>(value);
        entry& e = entries_[(bits * 2654435761u) >> (32 - slot_bits)];
        if (!e.known || e.bits != bits) {
            char text[24];
            auto size = static_cast<std::size_t>(float_text(value, text) - text);
            std::memcpy(e.text, text, sizeof e.text);
            e.size = static_cast<std::uint8_t>(size);
            e.bits = bits;
            e.known = true;
        }
        return {e.text, e.size};
    }

private:
    static constexpr int slot_bits = 12;
    static constexpr std::size_t slots = std::size_t{1} << slot_bits;

    // A shortest text of a float has at most 15 characters.
    struct entry {
        std::uint32_t bits = 0;
        std::uint8_t size = 0;
        bool known = false;
        char text[16] = {};
    };
    std::unique_ptr<entry[]> entries_;
};

} // namespace table
