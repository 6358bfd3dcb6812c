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

std::optional<double> decimal(std::string_view field)
{
    field = trimmed(field);
    if (field.empty())
        return std::nullopt;
    // Most fields are a few digits with a point: as a whole number of at most 15 digits
    // and a power of ten of at most 22, both are doubles exactly, and one division
    // rounds their quotient once, as the decimal itself rounds (Clinger's fast path).
    // Every other text goes to from_chars.
    const char* at = field.data();
    const char* end = at + field.size();
    bool negative = *at == '-';
    at += negative;
    std::uint64_t digits = 0;
    const char* first = at;
    while (at < end && static_cast<unsigned char>(*at - '0') < 10)
        digits = digits * 10 + static_cast<unsigned char>(*at++ - '0');
    std::size_t whole = static_cast<std::size_t>(at - first);
    std::size_t fraction = 0;
    bool point = at < end && *at == '.';
    if (point) {
        const char* after = ++at;
        while (at < end && static_cast<unsigned char>(*at - '0') < 10)
            digits = digits * 10 + static_cast<unsigned char>(*at++ - '0');
        fraction = static_cast<std::size_t>(at - after);
    }
    if (at == end && whole > 0 && (!point || fraction > 0) && whole + fraction <= 15) {
        static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        double value = static_cast<double>(digits) / powers[fraction];
        return negative ? -value : value;
    }
    // from_chars reads "inf", "nan" and exponents; only finite numbers are values.
    double value = 0;
    auto [stop, error] = std::from_chars(field.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> whole_number(std::string_view field)
{
    field = trimmed(field);
    bool negative = !field.empty() && field.front() == '-';
    field.remove_prefix(negative);
    if (field.empty() || field.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

} // namespace weather
