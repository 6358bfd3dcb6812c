/*
 * Turns a piece of text into a single-precision value or into a message saying why it is refused.
 * The readers are layered: read_number converts, read_bounded adds an interval, and read_azimuth
 * and read_utc_offset add their own rule on top. A fault found lower down is handed up unchanged,
 * so the first reason is the one reported and a value counts only while the fault is empty.
 */
#include "table/values/number.hpp"

#include "recio/text/convert.hpp"
#include "runtime/errors.hpp"
#include "table/values/decimal.hpp"
#include "table/values/float_text.hpp"

#include <charconv>
#include <cmath>

namespace table {

namespace {

std::string shown(float value)
{
    // As long as float_text_max, since float_text may use scratch room past the end of its text.
    char text[24];
    return std::string(text, float_text(value, text));
}

} // namespace

std::string quoted(std::string_view text)
{
    // A message stays on one line: control characters are spelled out.
    std::string shown = "'";
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8, are not taken for negative numbers
        // below 0x20; they pass through unchanged.
        auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            constexpr char hex[] = "0123456789abcdef";
            shown += "\\x";
            // The high half of the byte, then the low: 0x1b gives 1 and b.
            shown += hex[byte >> 4];
            shown += hex[byte & 15];
        } else {
            shown += c;
        }
    }
    shown += '\'';
    return shown;
}

number_reading read_number(std::string_view text)
{
    number_reading reading;
    // The dialogue's free forms ("1d2", "1.5+3") are not ordinary decimal forms.
    if (!parse_decimal(text)) {
        reading.fault = quoted(text) + " is not a number";
        return reading;
    }
    // Zero means success; another number selects the runtime's message.
    if (int number = recio::real_from_text(text, reading.value))
        reading.fault = quoted(text) + ": " + std::string(runtime::message_text(number));
    return reading;
}

number_reading read_bounded(std::string_view text, bounds limits)
{
    number_reading reading = read_number(text);
    // Both ends are allowed. Written as a negated "inside" test, it refuses a NaN too.
    if (reading.fault.empty() && !(reading.value >= limits.low && reading.value <= limits.high))
        reading.fault = quoted(text) + " is out of range (" + shown(limits.low) + " to " +
                        shown(limits.high) + ")";
    return reading;
}

number_reading read_azimuth(std::string_view text, bool north)
{
    number_reading reading = read_bounded(text, north ? bearing_bounds : azimuth_bounds);
    if (!north || !reading.fault.empty())
        return reading;
    // Added as decimals, before rounding to a float: 180.1 gives exactly 0.1, where subtracting
    // floats would leave about 0.100006. The text parses here because read_number has taken it.
    decimal south = add(*parse_decimal(text), *parse_decimal("-180"));
    recio::real_from_text(decimal_text(south), reading.value);
    return reading;
}

number_reading read_utc_offset(std::string_view text)
{
    number_reading reading = read_bounded(text, utc_offset_bounds);
    if (!reading.fault.empty())
        return reading;
    // In double, as a float's rounding error times 60 could exceed the tolerance. 5.75 gives 345
    // and passes; 5.51 gives 330.6 and is refused.
    double minutes = exact_double(text) * 60.0;
    if (std::fabs(minutes - std::round(minutes)) > 1e-6)
        reading.fault = quoted(text) + " is not a whole number of minutes";
    return reading;
}

// The text must be one read_number accepts, since the parse result is used unchecked.
bool is_whole(std::string_view text) { return lowest_place(*parse_decimal(text)) >= 0; }

double exact_double(std::string_view text)
{
    // std::from_chars does not accept a leading plus.
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        std::size_t at = text.find(separator);
        // With no separator left, at is npos and this takes the whole rest, so an empty text
        // yields one empty piece. The pieces point into the caller's characters and must not
        // outlive them.
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace table
