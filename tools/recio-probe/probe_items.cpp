/*
 * Turns command-line item text into typed values and passes them to the write statement already in
 * progress. The prefix picks the parser, and text left over after a number makes the item bad.
 * Integers and text are handled directly, while reals go through a parser that the read path also
 * uses. The first bad item drops the whole statement, so the caller must not end it.
 */
#include "probe.hpp"

#include "recio/statement.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace probe {

namespace {

bool parse_int4(std::string_view text, std::int32_t& value)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" fails the end test;
    // 2147483648 fails as out of range.
    return error == std::errc() && end == text.data() + text.size();
}

bool parse_bits(std::string_view text, float& value)
{
    std::uint32_t bits = 0;
    // Exactly eight digits are needed: 3F800000 gives 1.0, but 3F8 is rejected.
    if (text.size() != 8)
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bits, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = std::bit_cast<float>(bits);
    return true;
}

bool parse_decimal(std::string_view text, float& value)
{
    // strtof gives the nearest single-precision value, subnormals and infinities included.
    std::string copy(text);
    char* end = nullptr;
    value = std::strtof(copy.c_str(), &end);
    // Empty text needs its own test, because strtof would leave end at the start, which is then
    // also the end.
    return !copy.empty() && end == copy.c_str() + copy.size();
}

} // namespace

bool parse_real_item(std::string_view item, float& value)
{
    if (item.starts_with("r:"))
        return parse_decimal(item.substr(2), value);
    if (item.starts_with("x:"))
        return parse_bits(item.substr(2), value);
    return false;
}

void report_bad_item(std::string_view item, std::string_view forms)
{
    std::fprintf(stderr, "recio-probe: bad item '%.*s': an item is %.*s\n",
                 static_cast<int>(item.size()), item.data(), static_cast<int>(forms.size()),
                 forms.data());
}

bool add_write_item(recio::io_state& io, std::string_view item)
{
    if (item.starts_with("t:")) {
        std::string_view text = item.substr(2);
        recio::write_text_item(io, text.data(), static_cast<int>(text.size()));
        return true;
    }
    if (item.starts_with("i:")) {
        std::int32_t value = 0;
        if (!parse_int4(item.substr(2), value))
            return false;
        recio::write_int4_item(io, value);
        return true;
    }
    float value = 0;
    if (!parse_real_item(item, value))
        return false;
    recio::write_real4_item(io, value);
    return true;
}

bool add_write_items(recio::io_state& io, const std::vector<std::string_view>& items)
{
    for (std::string_view item : items) {
        if (!add_write_item(io, item)) {
            // Earlier items have already been added, so the statement is abandoned rather than
            // ended.
            recio::abandon_statements(io);
            report_bad_item(item, write_item_forms);
            return false;
        }
    }
    return true;
}

} // namespace probe
