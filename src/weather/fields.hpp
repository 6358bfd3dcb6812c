// The fields of a comma-separated line and the numbers in them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace weather {

// The fields of one comma-separated line, split at its commas. A field opening with a
// double quote runs to the closing quote, commas and all, and is given without its
// quotes ("" inside stays as written). The views are into the line.
class field_list {
public:
    // False when a quote is not closed.
    bool split(std::string_view line);

    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t i) const { return store_[i]; }
    const std::string_view* begin() const { return store_.data(); }
    const std::string_view* end() const { return store_.data() + count_; }

private:
    // Room for as many fields as the longest line so far can hold (one more than its
    // bytes): it only grows, so that no line pays for clearing it.
    std::vector<std::string_view> store_;
    std::size_t count_ = 0;
};

// A quoted field's text with each "" made one ".
std::string unquoted(std::string_view field);

// The field without spaces around it.
std::string_view trimmed(std::string_view field);

// The field, spaces around it aside, as a finite decimal number; nothing when it is
// empty or not wholly a number.
std::optional<double> decimal(std::string_view field);

// The field, spaces around it aside, as a whole number of at most nine digits with an
// optional minus.
std::optional<int> whole_number(std::string_view field);

} // namespace weather
