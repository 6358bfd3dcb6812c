/*
 * Reads ISO 8601 local timestamps into a date, clock hours and an optional offset in minutes, and
 * writes them back. Reading goes from left to right: the fixed date and HH:MM positions first,
 * then optional seconds, then whatever is left as the offset. Form is checked before ranges, and
 * the first failure ends the reading with a fault. Writing works from a whole count of
 * microseconds, so that its fields agree with one another.
 */
#include "table/values/timestamps.hpp"

#include "table/values/digits.hpp"
#include "table/values/number.hpp"

#include <charconv>
#include <cmath>

namespace table {

namespace {

// Two digits at `at`, or -1.
int two_digits(std::string_view text, std::size_t at) { return digits_at(text, at, 2); }

// The offset at the end of a timestamp: Z, +HH:MM, +HHMM or +HH (or -).
std::optional<int> offset_of(std::string_view text, bool& bad)
{
    // An empty result has two meanings, told apart by bad: no offset given, or one that cannot be
    // read.
    bad = false;
    if (text.empty())
        return std::nullopt;
    if (text == "Z")
        return 0;
    bool negative = text[0] == '-';
    // From here -1 marks a refusal, whether from a missing sign, from characters that are not
    // digits or from a wrong length.
    int hours = text[0] == '+' || negative ? two_digits(text, 1) : -1;
    int minutes = 0;
    // The length picks the form: 6 for +05:30, 5 for +0530, 3 for +05. A cut-off +05:3 also has
    // length 5, but fails because ":3" is not two digits.
    if (text.size() == 6 && text[3] == ':')
        minutes = two_digits(text, 4);
    else if (text.size() == 5)
        minutes = two_digits(text, 3);
    else if (text.size() != 3)
        hours = -1;
    if (hours < 0 || minutes < 0 || minutes > 59) {
        bad = true;
        return std::nullopt;
    }
    // The sign covers the minutes too: -03:30 is -(3 * 60 + 30) = -210.
    return (negative ? -1 : 1) * (hours * 60 + minutes);
}

// Moves the caller's pointer past the two digits, so successive fields follow on.
void put_two(char*& out, long long value)
{
    out = put_fixed_digits(out, static_cast<std::uint32_t>(value), 2);
}

} // namespace

bool could_be_timestamp(std::string_view text)
{
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    return !text.empty() && is_digit(text[0]);
}

timestamp_reading read_timestamp(std::string_view text)
{
    timestamp_reading reading;
    auto refuse_text = [&](const std::string& why) {
        reading.fault = quoted(text) + " is not a timestamp" + why;
        return reading;
    };
    // Sixteen characters are the shortest form, date to minutes. This test comes first because the
    // fixed positions below rely on it.
    if (text.size() < 16 || (text[10] != 'T' && text[10] != ' ') || text[13] != ':')
        return refuse_text(" (YYYY-MM-DDTHH:MM[:SS[.fraction]][offset])");
    std::string_view date_text = text.substr(0, 10);
    std::optional<civil_date> date = parse_date(date_text);
    if (!date) {
        reading.fault = date_fault(date_text);
        return reading;
    }
    // Either may be -1 here; that is tested only after the seconds and the offset have been read.
    int hours = two_digits(text, 11);
    int minutes = two_digits(text, 14);
    std::size_t at = 16;
    double seconds = 0.0;
    if (at < text.size() && text[at] == ':') {
        std::size_t start = at + 1;
        std::size_t end = start;
        // Stops at the first character that cannot belong to the seconds, such as Z or a sign; the
        // offset starts there.
        while (end < text.size() && (is_digit(text[end]) || text[end] == '.' || text[end] == ','))
            ++end;
        // ISO 8601 takes a comma for the decimal sign as well as a point.
        std::string second_text(text.substr(start, end - start));
        // Only a comma straight after the two digits is a decimal sign. One elsewhere stops the
        // conversion early and is refused, as is the second point in 30.5.1.
        if (second_text.size() > 2 && second_text[2] == ',')
            second_text[2] = '.';
        auto [stop, error] =
            std::from_chars(second_text.data(), second_text.data() + second_text.size(), seconds,
                            std::chars_format::fixed);
        // Two digits for the whole seconds, and digits after a point if it has one.
        if (error != std::errc() || stop != second_text.data() + second_text.size() ||
            second_text.size() < 2 || !is_digit(second_text[0]) || !is_digit(second_text[1]) ||
            (second_text.size() > 2 && (second_text[2] != '.' || second_text.size() == 3)))
            return refuse_text(": the seconds are not SS or SS.fraction");
        at = end;
    }
    bool bad_offset = false;
    reading.value.offset_minutes = offset_of(text.substr(at), bad_offset);
    if (bad_offset)
        return refuse_text(": " + quoted(text.substr(at)) +
                           " is not an offset (Z, +HH:MM, "
                           "+HHMM or +HH)");
    if (hours < 0 || minutes < 0)
        return refuse_text(" (YYYY-MM-DDTHH:MM[:SS[.fraction]][offset])");
    // 24 is allowed only as exactly 24:00:00, the end of the day, and a leap second's 60 is
    // refused.
    if (minutes > 59 || seconds >= 60.0 || hours > 24 ||
        (hours == 24 && (minutes != 0 || seconds != 0.0)))
        return refuse_text(": there is no time of day " + std::string(text.substr(11, at - 11)));
    if (reading.value.offset_minutes) {
        int offset = *reading.value.offset_minutes;
        // Compared in minutes: -720 and 840 are themselves allowed.
        if (offset < least_utc_offset * 60 || offset > greatest_utc_offset * 60)
            return refuse_text(": its offset is beyond -12:00 to +14:00");
    }
    reading.value.date = *date;
    // 10:30:45 becomes 10 + 0.5 + 0.0125 = 10.5125.
    reading.value.clock_hours = hours + minutes / 60.0 + seconds / 3600.0;
    return reading;
}

char* put_timestamp(char* out, const civil_date& date, double clock_hours, int offset_minutes)
{
    put_date(out, date);
    out += 10;
    *out++ = 'T';
    // Rounded once, before the split, so a carry reaches all the fields: 10.99999999999 hours
    // becomes 11:00:00, not 10:59:60. The hours must not be negative; 24 stays 24:00:00, with no
    // step to the next date.
    auto micros = static_cast<long long>(std::llround(clock_hours * 3.6e9));
    long long seconds = micros / 1000000;
    long long fraction = micros % 1000000;
    put_two(out, seconds / 3600);
    *out++ = ':';
    put_two(out, seconds / 60 % 60);
    *out++ = ':';
    put_two(out, seconds % 60);
    if (fraction != 0) {
        *out++ = '.';
        // Drops trailing zeros while keeping count of the places, so leading zeros survive: 250000
        // becomes .25, and 50 becomes .00005. The loop ends because the fraction is not zero.
        int places = 6;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        out = put_fixed_digits(out, static_cast<std::uint32_t>(fraction), places);
    }
    *out++ = offset_minutes < 0 ? '-' : '+';
    // The sign is written apart from the digits, as -30 minutes has zero hours and must still read
    // -00:30.
    int magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
    put_two(out, magnitude / 60);
    *out++ = ':';
    put_two(out, magnitude % 60);
    return out;
}

} // namespace table
