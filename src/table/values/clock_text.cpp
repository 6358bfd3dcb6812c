/*
 * Reads clock times as whole seconds from midnight, and ranges as two such times with a step in
 * seconds. A bad time gives an empty optional, while a bad range comes back with its fault filled
 * in, so a caller must look at the fault before using the numbers.
 */
#include "table/values/clock_text.hpp"

#include "table/values/digits.hpp"
#include "table/values/number.hpp"

namespace table {

bool looks_like_clock(std::string_view text) { return text.find(':') != std::string_view::npos; }

std::optional<std::int64_t> clock_seconds_of_text(std::string_view text)
{
    std::size_t colon = text.find(':');
    // One or two digits of hours: 5:00 and 05:00 are both read as 18000.
    if (colon == std::string_view::npos || colon == 0 || colon > 2)
        return std::nullopt;
    std::string_view rest = text.substr(colon + 1);
    if (rest.size() != 2 && rest.size() != 5)
        return std::nullopt;
    int hours = digits_at(text, 0, colon);
    int minutes = digits_at(rest, 0, 2);
    // A wrong separator becomes -1, so the test below rejects it together with bad digits.
    int seconds = rest.size() == 5 ? (rest[2] == ':' ? digits_at(rest, 3, 2) : -1) : 0;
    if (hours < 0 || minutes < 0 || seconds < 0 || minutes > 59 || seconds > 59)
        return std::nullopt;
    std::int64_t total = hours * 3600 + minutes * 60 + seconds;
    // 24:00 is 86400 and passes; 24:00:01 does not.
    if (total > 24 * 3600)
        return std::nullopt;
    return total;
}

std::string clock_fault(std::string_view text)
{
    return quoted(text) + " is not a clock time HH:MM[:SS] from 00:00 to 24:00";
}

clock_range_reading read_clock_range(std::string_view text)
{
    clock_range_reading reading;
    std::size_t dots = text.find("..");
    std::size_t slash = text.find('/');
    if (dots == std::string_view::npos || slash == std::string_view::npos || slash < dots) {
        reading.fault = quoted(text) + " is not FROM..TO/STEP (05:00..21:00/15m)";
        return reading;
    }
    std::string_view from = text.substr(0, dots);
    std::string_view to = text.substr(dots + 2, slash - dots - 2);
    std::string_view step = text.substr(slash + 1);
    // Checking both ends first lets the optionals below be dereferenced without a test.
    for (std::string_view piece : {from, to}) {
        if (!clock_seconds_of_text(piece)) {
            reading.fault = clock_fault(piece);
            return reading;
        }
    }
    reading.first = *clock_seconds_of_text(from);
    reading.last = *clock_seconds_of_text(to);
    // The last character is the unit, so a step needs at least one digit before it: 15m gives 15
    // and a scale of 60, hence 900.
    std::optional<int> count =
        step.size() >= 2 ? digits_value(step.substr(0, step.size() - 1)) : std::nullopt;
    char unit = step.empty() ? 0 : step.back();
    int scale = unit == 's' ? 1 : unit == 'm' ? 60 : unit == 'h' ? 3600 : 0;
    if (!count || scale == 0 || *count == 0 || *count > 86400) {
        reading.fault = "STEP " + quoted(step) + " is not a whole number of s, m or h above 0";
        return reading;
    }
    reading.step = static_cast<std::int64_t>(*count) * scale;
    // Equal ends are allowed and make a range of a single time.
    if (reading.first > reading.last)
        reading.fault = "FROM " + quoted(from) + " is after TO " + quoted(to);
    return reading;
}

} // namespace table
