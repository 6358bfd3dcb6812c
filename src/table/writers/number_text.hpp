// The texts of the floats a table writes, each the shortest that reads back to the same
// float (float_text), kept so that a value that comes again is not converted again.
#pragma once

#include "table/values/float_text.hpp"

#include <array>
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

// The texts of the values a column takes, kept by their bits in 2^slot_bits slots: the
// times of a day come again for every day and code, a weather file's values for many
// records, and most of them find their text here.
template <int slot_bits = 12> class kept_float_texts {
public:
    // The slots are left as they come (a table of one row would spend most of its
    // instructions clearing them); a bit a slot says which hold a text.
    kept_float_texts() : entries_(std::make_unique_for_overwrite<entry[]>(slots)) {}

    std::string_view of(float value)
    {
        auto bits = std::bit_cast<std::uint32_t>(value);
        std::uint32_t slot = (bits * 2654435761u) >> (32 - slot_bits);
        entry& e = entries_[slot];
        std::uint64_t mask = std::uint64_t{1} << (slot & 63);
        std::uint64_t& known = known_[slot >> 6];
        if (!(known & mask) || e.bits != bits) {
            char text[24];
            auto size = static_cast<std::size_t>(float_text(value, text) - text);
            std::memcpy(e.text, text, sizeof e.text);
            e.size = static_cast<std::uint8_t>(size);
            e.bits = bits;
            known |= mask;
        }
        return {e.text, e.size};
    }

private:
    static constexpr std::size_t slots = std::size_t{1} << slot_bits;

    // A shortest text of a float has at most 15 characters.
    struct entry {
        std::uint32_t bits;
        std::uint8_t size;
        char text[16];
    };
    std::unique_ptr<entry[]> entries_;
    std::array<std::uint64_t, slots / 64> known_{};
};

} // namespace table
