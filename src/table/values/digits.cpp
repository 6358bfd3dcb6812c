#include "table/values/digits.hpp"

#include "recio/text/digits.hpp"

namespace table {

std::optional<int> digits_value(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!is_digit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

int digits_at(std::string_view text, std::size_t at, std::size_t count)
{
    if (at > text.size() || text.size() - at < count)
        return -1;
    return digits_value(text.substr(at, count)).value_or(-1);
}

char* put_fixed_digits(char* out, std::uint32_t value, int count)
{
    recio::put_digits(out + count, value, count);
    return out + count;
}

char* whole_text(std::int64_t value, char* out)
{
    char digits[20];
    char* end = digits + sizeof digits;
    auto magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* start = end;
    // Nine digits a step, so that each fits the writer of 32-bit values.
    while (magnitude >= 1'000'000'000) {
        start = recio::put_digits(start, static_cast<std::uint32_t>(magnitude % 1'000'000'000), 9);
        magnitude /= 1'000'000'000;
    }
    start = recio::put_digits(start, static_cast<std::uint32_t>(magnitude));
    if (value < 0)
        *out++ = '-';
    for (char* at = start; at != end; ++at)
        *out++ = *at;
    return out;
}

} // namespace table
