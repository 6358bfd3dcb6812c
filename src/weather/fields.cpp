#include "weather/fields.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace weather {

namespace {

// The bytes equal to `c` among the 8 bytes at `word`, as the top bit of each such byte:
// such a byte is 0 after the exclusive or, and only a 0 byte keeps its top bit clear
// in ((x & 0x7f..) + 0x7f..) | x, with no carry between bytes.
std::uint64_t bytes_equal(std::uint64_t word, char c)
{
    constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fu;
    std::uint64_t x = word ^ (0x0101010101010101u * static_cast<unsigned char>(c));
    return ~(((x & low7) + low7) | x | low7);
}

// The 8 bytes at `at`, the first lowest; those past `end` are read as 0, which is
// neither a comma nor a quote mark.
std::uint64_t word_at(const char* at, const char* end)
{
    std::uint64_t word = 0;
    if (end - at >= 8)
        std::memcpy(&word, at, 8);
    else
        std::memcpy(&word, at, static_cast<std::size_t>(end - at));
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// The commas among the 16 bytes at `at` as two words like bytes_equal's, the first 8
// bytes in the first: compared all at once as a vector, whose lanes are all ones where
// they match.
void words_with_commas(const char* at, std::uint64_t* words)
{
    typedef unsigned char bytes16 __attribute__((vector_size(16)));
    bytes16 chunk;
    std::memcpy(&chunk, at, 16);
    auto marks = chunk == static_cast<unsigned char>(',');
    std::memcpy(words, &marks, 16);
    for (int w = 0; w < 2; ++w) {
        if constexpr (std::endian::native == std::endian::big)
            words[w] = __builtin_bswap64(words[w]);
        words[w] &= 0x8080808080808080u;
    }
}

// A quoted field from its opening quote at `at`: the field at `out`, and `at` moved past
// the comma that ends it (nullptr when the line ends); false when the quote is not
// closed.
bool quoted_field(const char*& at, const char* end, std::string_view* out)
{
    const char* open = ++at;
    // The closing quote is one not doubled.
    for (;;) {
        const char* quote = static_cast<const char*>(std::memchr(at, '"', end - at));
        if (!quote)
            return false;
        at = quote + 1;
        if (at < end && *at == '"') {
            ++at;
            continue;
        }
        *out = std::string_view(open, static_cast<std::size_t>(quote - open));
        break;
    }
    // Text between the closing quote and the comma belongs to no field.
    const char* comma = static_cast<const char*>(std::memchr(at, ',', end - at));
    at = comma ? comma + 1 : nullptr;
    return true;
}

} // namespace

bool field_list::split(std::string_view line)
{
    if (store_.size() < line.size() + 1)
        store_.resize(line.size() + 1);
    std::string_view* out = store_.data();
    const char* end = line.data() + line.size();
    const char* start = line.data(); // of the field being split off
    count_ = 0;
    // Only a line with quote marks needs a look at the byte after each comma.
    bool quotes = std::memchr(line.data(), '"', line.size()) != nullptr;
    for (;;) {
        if (start < end && *start == '"') {
            if (!quoted_field(start, end, out++))
                return false;
            if (!start)
                break;
            continue;
        }
        // Eight bytes at a time, every comma among them ending a field, until a field
        // opens with a quote or the line ends.
        bool quote = false;
        for (const char* at = start; !quote; at += 8) {
            if (at >= end) {
                *out++ = std::string_view(start, static_cast<std::size_t>(end - start));
                count_ = static_cast<std::size_t>(out - store_.data());
                return true;
            }
            std::uint64_t commas = bytes_equal(word_at(at, end), ',');
            if (!quotes) {
                for (; commas; commas &= commas - 1) {
                    const char* comma = at + std::countr_zero(commas) / 8;
                    *out++ = std::string_view(start, static_cast<std::size_t>(comma - start));
                    start = comma + 1;
                }
                continue;
            }
            for (; commas && !quote; commas &= commas - 1) {
                const char* comma = at + std::countr_zero(commas) / 8;
                *out++ = std::string_view(start, static_cast<std::size_t>(comma - start));
                start = comma + 1;
                quote = start < end && *start == '"';
            }
        }
    }
    count_ = static_cast<std::size_t>(out - store_.data());
    return true;
}

std::string unquoted(std::string_view field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        text += field[i];
        if (field[i] == '"' && i + 1 < field.size() && field[i + 1] == '"')
            ++i;
    }
    return text;
}

std::string_view trimmed(std::string_view field)
{
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ')
        field.remove_suffix(1);
    return field;
}

namespace {

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Where the field at `at` ends: at its first comma, or at `end`.
const char* field_end(const char* at, const char* end)
{
    const void* comma = std::memchr(at, ',', static_cast<std::size_t>(end - at));
    return comma ? static_cast<const char*>(comma) : end;
}

// The field at `at` (up to its first comma or `end`, which `stop` is set to) as decimal()
// reads it. Most fields are a few digits with a point, read where they stand: as a whole
// number of at most 15 digits and a power of ten of at most 15, both are doubles
// exactly, and one division rounds their quotient once, as the decimal itself rounds
// (Clinger's fast path). Every other text, spaces around it aside, goes to from_chars,
// which reads "inf", "nan" and exponents; only finite numbers are values.
inline bool read_decimal(const char* at, const char* end, const char*& stop, double& value)
{
    const char* start = at;
    bool negative = at < end && *at == '-';
    at += negative;
    std::uint64_t digits = 0;
    const char* first = at;
    while (at < end && is_digit(*at))
        digits = digits * 10 + static_cast<unsigned char>(*at++ - '0');
    std::size_t whole = static_cast<std::size_t>(at - first);
    std::size_t fraction = 0;
    bool point = at < end && *at == '.';
    if (point) {
        const char* after = ++at;
        while (at < end && is_digit(*at))
            digits = digits * 10 + static_cast<unsigned char>(*at++ - '0');
        fraction = static_cast<std::size_t>(at - after);
    }
    if ((at == end || *at == ',') && whole > 0 && (!point || fraction > 0) &&
        whole + fraction <= 15) {
        static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        stop = at;
        value = static_cast<double>(digits) / powers[fraction];
        if (negative)
            value = -value;
        return true;
    }
    // The bytes passed are digits, a point and a minus: the field's comma is further on.
    stop = field_end(at, end);
    std::string_view field =
        trimmed(std::string_view(start, static_cast<std::size_t>(stop - start)));
    double read = 0;
    const char* last = field.data() + field.size();
    auto [read_to, error] = std::from_chars(field.data(), last, read);
    if (field.empty() || error != std::errc() || read_to != last || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

// The field at `at` (up to its first comma or `end`, which `stop` is set to) as
// whole_number() reads it, in one pass: spaces, a minus or not, one to nine digits,
// spaces.
inline bool read_whole(const char* at, const char* end, const char*& stop, int& value)
{
    while (at < end && *at == ' ')
        ++at;
    bool negative = at < end && *at == '-';
    at += negative;
    const char* first = at;
    std::uint64_t digits = 0; // wraps past 19 digits, which are refused anyway
    while (at < end && is_digit(*at))
        digits = digits * 10 + static_cast<unsigned char>(*at++ - '0');
    auto count = at - first;
    while (at < end && *at == ' ')
        ++at;
    if ((at == end || *at == ',') && count > 0 && count <= 9) {
        stop = at;
        auto whole = static_cast<int>(digits);
        value = negative ? -whole : whole;
        return true;
    }
    stop = field_end(at, end);
    return false;
}

} // namespace

std::optional<double> decimal(std::string_view field)
{
    const char* end = field.data() + field.size();
    const char* stop = nullptr;
    double value = 0;
    bool read = read_decimal(field.data(), end, stop, value);
    return read && stop == end ? std::optional<double>(value) : std::nullopt;
}

std::optional<int> whole_number(std::string_view field)
{
    const char* end = field.data() + field.size();
    const char* stop = nullptr;
    int value = 0;
    bool read = read_whole(field.data(), end, stop, value);
    return read && stop == end ? std::optional<int>(value) : std::nullopt;
}

bool record_fields::start(std::string_view line)
{
    line_ = line.data();
    end_ = line.data() + line.size();
    at_ = line_;
    index_ = 0;
    last_ = false;
    quoted_ = std::memchr(line.data(), '"', line.size()) != nullptr;
    return !quoted_ || split_.split(line);
}

// Moves to the start of field `i`: a field before the current one starts the search
// again from the line's start, one after it is found by passing commas.
bool record_fields::seek_far(std::size_t i)
{
    if (quoted_)
        return i < split_.size();
    if (i < index_) {
        at_ = line_;
        index_ = 0;
        last_ = false;
    }
    if (i == index_)
        return true;
    if (last_)
        return false;
    std::size_t left = i - index_; // commas to pass
    // Sixteen bytes at a time while the line has them, then eight. A word's commas are
    // counted at once (each is a top bit: shifted down to a 1 in its byte, the
    // multiplication sums the bytes into the top one); only the word holding the comma
    // that ends the count, or the last one of a line that ends first, is looked into.
    const char* last_word = nullptr;
    std::uint64_t last_commas = 0;
    for (const char* at = at_; at < end_;) {
        std::uint64_t words[2] = {0, 0};
        int count = 1;
        if (end_ - at >= 16) {
            words_with_commas(at, words);
            count = 2;
        } else {
            words[0] = bytes_equal(word_at(at, end_), ',');
        }
        for (int w = 0; w < count; ++w, at += 8) {
            std::uint64_t commas = words[w];
            if (!commas)
                continue;
            std::size_t here = ((commas >> 7) * 0x0101010101010101u) >> 56;
            if (here < left) {
                left -= here;
                last_word = at;
                last_commas = commas;
                continue;
            }
            while (--left > 0)
                commas &= commas - 1;
            at_ = at + std::countr_zero(commas) / 8 + 1;
            index_ = i;
            return true;
        }
    }
    // The line ends in field i - left, after the last comma passed.
    if (last_word)
        at_ = last_word + (63 - std::countl_zero(last_commas)) / 8 + 1;
    index_ = i - left;
    last_ = true;
    return false;
}

std::size_t record_fields::count(std::size_t most)
{
    if (most == 0)
        return 0;
    if (quoted_)
        return split_.size() < most ? split_.size() : most;
    return seek(most - 1) ? most : index_ + 1;
}

bool record_fields::field(std::size_t i, std::string_view& out)
{
    if (!seek(i))
        return false;
    if (quoted_)
        out = split_[i];
    else
        out = std::string_view(at_, static_cast<std::size_t>(field_end(at_, end_) - at_));
    return true;
}

void record_fields::pick(std::span<const wanted_field> wanted, picked_field* out)
{
    for (const wanted_field& want : wanted) {
        picked_field& picked = out[want.slot];
        picked.found = seek(want.column);
        picked.number = false;
        if (!picked.found) {
            picked.text = {};
            continue;
        }
        if (quoted_) {
            picked.text = split_[want.column];
            if (want.kind == field_kind::whole) {
                std::optional<int> whole = whole_number(picked.text);
                picked.number = whole.has_value();
                picked.value = whole.value_or(0);
            } else if (want.kind == field_kind::decimal) {
                std::optional<double> value = decimal(picked.text);
                picked.number = value.has_value();
                picked.value = value.value_or(0.0);
            }
            continue;
        }
        const char* stop = nullptr;
        if (want.kind == field_kind::whole) {
            int whole = 0;
            picked.number = read_whole(at_, end_, stop, whole);
            picked.value = whole;
        } else if (want.kind == field_kind::decimal) {
            picked.number = read_decimal(at_, end_, stop, picked.value);
        } else {
            stop = field_end(at_, end_);
        }
        picked.text = std::string_view(at_, static_cast<std::size_t>(stop - at_));
        // The next field starts past the comma.
        if (stop < end_) {
            at_ = stop + 1;
            ++index_;
        } else {
            last_ = true;
        }
    }
}

} // namespace weather
