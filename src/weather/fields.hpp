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

// The fields of a record line, found as they are asked for: in a line without quote
// marks every comma ends a field, so field n starts after the n-th comma and the line
// need not be split ahead; a line with quote marks is split as field_list splits it.
// Asking for fields in increasing order passes over the line once.
class record_fields {
public:
    // False when a quote is not closed.
    bool start(std::string_view line);

    // The number of fields, counted no further than `most`.
    std::size_t count(std::size_t most);
    // Field `i` into `out`; false when the line has no such field.
    bool field(std::size_t i, std::string_view& out);
    // Field `i` as decimal() reads it into `value`, and its text into `text`; false when
    // the line has no such field.
    bool decimal_at(std::size_t i, std::optional<double>& value, std::string_view& text);
    // Field `i` as whole_number() reads it; nothing too when the line has no such field.
    std::optional<int> whole_at(std::size_t i);

private:
    bool seek(std::size_t i);

    field_list split_; // of a line with quote marks
    bool quoted_ = false;
    const char* end_ = nullptr;
    const char* at_ = nullptr; // where field index_ starts
    std::size_t index_ = 0;
    const char* line_ = nullptr;
    bool last_ = false; // field index_ is the line's last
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
