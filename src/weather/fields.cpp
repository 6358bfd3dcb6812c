#include "weather/fields.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace weather {

bool split_fields(std::string_view line, std::vector<std::string_view>& fields)
{
    fields.clear();
    const char* at = line.data();
    const char* end = at + line.size();
    for (;;) {
        if (at < end && *at == '"') {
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
                fields.emplace_back(open, static_cast<std::size_t>(quote - open));
                break;
            }
            // Text between the closing quote and the comma belongs to no field.
            const char* comma = static_cast<const char*>(std::memchr(at, ',', end - at));
            if (!comma)
                return true;
            at = comma + 1;
            continue;
        }
        const char* comma = static_cast<const char*>(std::memchr(at, ',', end - at));
        if (!comma) {
            fields.emplace_back(at, static_cast<std::size_t>(end - at));
            return true;
        }
        fields.emplace_back(at, static_cast<std::size_t>(comma - at));
        at = comma + 1;
    }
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
    // from_chars reads "inf", "nan" and exponents; only finite numbers are values.
    double value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> whole_number(std::string_view field)
{
    field = trimmed(field);
    std::size_t digits = field.size() - (field.substr(0, 1) == "-" ? 1 : 0);
    if (digits == 0 || digits > 9)
        return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

} // namespace weather
