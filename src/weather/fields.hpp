// The fields of a comma-separated line and the numbers in them.
#pragma once

#include <optional>
#include <span>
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

// A field a format reads from every record: its number, and how it is read.
enum class field_kind { text, whole, decimal };

struct wanted_field {
    std::size_t column;
    field_kind kind;
    std::size_t slot; // where in the caller's fields it goes
};

// What a record line gave for a wanted field.
struct picked_field {
    bool found = false;    // the line has the field
    bool number = false;   // and it is a number as whole_number() or decimal() reads it
    double value = 0.0;    // that number (a whole number exactly)
    std::string_view text; // the field's text, into the line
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
    // The fields `wanted` asks for, each into its slot of `out`, read where they stand.
    void pick(std::span<const wanted_field> wanted, picked_field* out);

private:
    bool seek(std::size_t i) { return (!quoted_ && i == index_) || seek_far(i); }
    bool seek_far(std::size_t i);

    field_list split_; // of a line with quote marks
    bool quoted_ = false;
    const char* line_ = nullptr;
    const char* end_ = nullptr;
    const char* at_ = nullptr; // where field index_ starts
    std::size_t index_ = 0;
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
