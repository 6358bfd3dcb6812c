/*
 * Reads and writes runs of decimal digits, giving nullopt or -1 for text that is not all digits.
 */
#include "table/values/digits.hpp"

#include <charconv>

namespace table {

std::optional<int> digits_value(std::string_view text)
{
    // Nine digits reach at most 999999999, which a 32-bit int holds.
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
    // Testing `at` first keeps the unsigned subtraction from wrapping.
    if (at > text.size() || text.size() - at < count)
        return -1;
    return digits_value(text.substr(at, count)).value_or(-1);
}

char* put_fixed_digits(char* out, std::uint32_t value, int count)
{
    // Fills from the last digit back: 7 in two digits gives "07".
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
    return out + count;
}

char* whole_text(std::int64_t value, char* out) { return std::to_chars(out, out + 21, value).ptr; }

} // namespace table
