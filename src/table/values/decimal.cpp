/*
 * Does exact decimal arithmetic on strings of digits, for numbers as typed and for stepping
 * through a range. Text is parsed into sign, digits and exponent; before two values are compared,
 * added or divided, digits_at brings them to one common power of ten, and the helpers for whole
 * numbers then work on the digits alone. Those helpers judge size by length first, so the strings
 * they compare must have no leading zeros. Signs are left to the callers.
 */
#include "table/values/decimal.hpp"

#include "runtime/characters.hpp"

#include <algorithm>

namespace table {

namespace {

// Far beyond any exponent a single-precision value can carry, and small enough that
// sums of such exponents cannot overflow.
constexpr long long exponent_bound = 1000000;

using runtime::is_digit;

// An empty or all-zero string becomes "0", the one form is_zero recognises.
void drop_leading_zeros(std::string& digits)
{
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        digits.assign(1, '0');
    else
        digits.erase(0, first);
}

bool is_zero(const std::string& digits) { return digits == "0"; }

// The whole number `digits` x 10^(exponent - at), for `at` no higher than the value's
// lowest place: trailing zeros are added or dropped.
std::string digits_at(const decimal& value, long long at)
{
    if (is_zero(value.digits))
        return value.digits;
    // The digits cut off are zeros, since `at` is at most the lowest place: 1500 x 10^-2 at 0
    // becomes "15".
    if (value.exponent < at)
        return value.digits.substr(0, value.digits.size() -
                                          static_cast<std::size_t>(at - value.exponent));
    std::string digits = value.digits;
    digits.append(static_cast<std::size_t>(value.exponent - at), '0');
    return digits;
}

// Whole numbers in decimal digits, without leading zeros.
int compare_whole(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    int order = a.compare(b);
    return (order > 0) - (order < 0);
}

// a += b
void add_whole(std::string& a, const std::string& b)
{
    // With `a` at least as long as `b`, the loop cannot run out of places in `a` before `b` is
    // used up. 95 + 7 writes 2, then 0, and the carry left over puts 1 in front: "102".
    if (a.size() < b.size())
        a.insert(0, b.size() - a.size(), '0');
    int carry = 0;
    std::size_t i = a.size();
    for (std::size_t j = b.size(); i > 0 && (j > 0 || carry != 0);) {
        --i;
        int sum = a[i] - '0' + carry + (j > 0 ? b[--j] - '0' : 0);
        carry = sum >= 10;
        a[i] = static_cast<char>('0' + sum - 10 * carry);
    }
    if (carry != 0)
        a.insert(a.begin(), '1');
}

// a -= b, for a >= b
void subtract_whole(std::string& a, const std::string& b)
{
    // A smaller `a` would end with a borrow that is lost. 102 - 7 gives "095", hence the trimming
    // at the end.
    int borrow = 0;
    std::size_t i = a.size();
    for (std::size_t j = b.size(); i > 0 && (j > 0 || borrow != 0);) {
        --i;
        int difference = a[i] - '0' - borrow - (j > 0 ? b[--j] - '0' : 0);
        borrow = difference < 0;
        a[i] = static_cast<char>('0' + difference + 10 * borrow);
    }
    drop_leading_zeros(a);
}

// floor(a / b) as digits, for b > 0: long division, one quotient digit at a time.
std::string divide_whole(const std::string& a, const std::string& b)
{
    std::string quotient;
    std::string remainder = "0";
    for (char digit : a) {
        if (is_zero(remainder))
            remainder.clear();
        remainder += digit;
        drop_leading_zeros(remainder);
        char count = '0';
        // The remainder was below `b` before the new digit, so this runs at most nine times and
        // `count` stays a digit; a `b` of zero would never end it. 17 / 5 gives "03", trimmed to
        // "3".
        while (compare_whole(remainder, b) >= 0) {
            subtract_whole(remainder, b);
            ++count;
        }
        quotient += count;
    }
    drop_leading_zeros(quotient);
    return quotient;
}

// Parses digits with at most one point; the index after them, or npos when there is
// no digit.
std::size_t parse_mantissa(std::string_view text, std::size_t i, decimal& value)
{
    bool point = false;
    bool any_digit = false;
    value.digits.clear();
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (is_digit(c)) {
            any_digit = true;
            // Leading zeros are kept for now, and each digit after the point lowers the exponent:
            // "0.05" gives "005" and -2, which parse_decimal trims to "5".
            value.digits += c;
            if (point)
                --value.exponent;
        } else {
            break;
        }
    }
    return any_digit ? i : std::string_view::npos;
}

bool parse_exponent(std::string_view text, std::size_t i, decimal& value)
{
    if (text[i] != 'e' && text[i] != 'E')
        return false;
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return false;
    long long exponent = 0;
    for (; i < text.size(); ++i) {
        if (!is_digit(text[i]))
            return false;
        // Capped at each digit, so an exponent of any length cannot overflow.
        exponent = std::min(exponent * 10 + (text[i] - '0'), exponent_bound);
    }
    // Adds to what the mantissa left: "1.5e3" has -1 + 3 = 2, that is 15 x 10^2.
    value.exponent += negative ? -exponent : exponent;
    return true;
}

// Appends the plain text of -1^negative x digits x 10^exponent, without trailing
// zeros after the point.
void append_decimal_text(std::string& text, bool negative, std::string_view digits,
                         long long exponent)
{
    if (digits == "0")
        exponent = 0;
    for (; exponent < 0 && digits.size() > 1 && digits.back() == '0'; ++exponent)
        digits.remove_suffix(1);
    if (negative)
        text += '-';
    if (exponent >= 0) {
        text += digits;
        if (digits != "0")
            text.append(static_cast<std::size_t>(exponent), '0');
        return;
    }
    auto places = static_cast<std::size_t>(-exponent);
    // Digits "5" with 3 places give "0.005"; "125" with 1 place gives "12.5".
    if (digits.size() <= places) {
        text += "0.";
        text.append(places - digits.size(), '0');
        text += digits;
    } else {
        text += digits.substr(0, digits.size() - places);
        text += '.';
        text += digits.substr(digits.size() - places);
    }
}

} // namespace

std::optional<decimal> parse_decimal(std::string_view text)
{
    decimal value;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        value.negative = text[i++] == '-';
    i = parse_mantissa(text, i, value);
    if (i == std::string_view::npos)
        return std::nullopt;
    if (i < text.size() && !parse_exponent(text, i, value))
        return std::nullopt;
    drop_leading_zeros(value.digits);
    return value;
}

std::string decimal_text(const decimal& value)
{
    std::string text;
    append_decimal_text(text, value.negative, value.digits, value.exponent);
    return text;
}

long long lowest_place(const decimal& value)
{
    if (is_zero(value.digits))
        return 0;
    auto last = value.digits.find_last_not_of('0');
    return value.exponent + static_cast<long long>(value.digits.size() - 1 - last);
}

int compare(const decimal& a, const decimal& b)
{
    bool a_zero = is_zero(a.digits);
    bool b_zero = is_zero(b.digits);
    if (a_zero && b_zero)
        return 0;
    bool a_negative = a.negative && !a_zero;
    bool b_negative = b.negative && !b_zero;
    if (a_negative != b_negative)
        return a_negative ? -1 : 1;
    // At the lower of the two places both are whole: 12.5 and 3 become "125" and "30".
    long long at = std::min(lowest_place(a), lowest_place(b));
    int order = compare_whole(digits_at(a, at), digits_at(b, at));
    return a_negative ? -order : order;
}

decimal add(const decimal& a, const decimal& b)
{
    long long at = std::min(a.exponent, b.exponent);
    std::string x = digits_at(a, at);
    std::string y = digits_at(b, at);
    decimal sum;
    sum.exponent = at;
    // Unlike signs subtract the smaller magnitude from the larger, whose sign the sum takes: 3 +
    // -12.5 compares "30" with "125" and gives -95 x 10^-1.
    if (a.negative == b.negative) {
        add_whole(x, y);
        sum.digits = x;
        sum.negative = a.negative;
    } else if (compare_whole(x, y) >= 0) {
        subtract_whole(x, y);
        sum.digits = x;
        sum.negative = a.negative;
    } else {
        subtract_whole(y, x);
        sum.digits = y;
        sum.negative = b.negative;
    }
    if (is_zero(sum.digits))
        sum.negative = false;
    return sum;
}

std::uint64_t count_values(const decimal_range& range, std::uint64_t limit)
{
    long long at =
        std::min({lowest_place(range.from), lowest_place(range.to), lowest_place(range.step)});
    std::string span = digits_at(range.to, at);
    std::string from = digits_at(range.from, at);
    // subtract_whole needs the larger number first. Signs are not looked at here.
    if (compare_whole(span, from) < 0)
        return 0;
    subtract_whole(span, from);
    // 0 to 1 by 0.3 works in tenths: 10 / 3 gives 3 whole steps and, with FROM itself, 4 values.
    std::string steps = divide_whole(span, digits_at(range.step, at));
    // Beyond 19 digits the count is past any limit a uint64_t holds.
    if (steps.size() > 19)
        return limit + 1;
    // Nineteen digits stay below 2^64, so this cannot overflow.
    std::uint64_t whole = 0;
    for (char digit : steps)
        whole = whole * 10 + static_cast<std::uint64_t>(digit - '0');
    return whole >= limit ? limit + 1 : whole + 1;
}

range_walk::range_walk(const decimal_range& range)
{
    // A place fine enough for both FROM and STEP serves the whole walk: 5 by 0.25 starts as "500"
    // with step "25" at -2, and goes on to 5.25.
    exponent_ = std::min(lowest_place(range.from), lowest_place(range.step));
    digits_ = digits_at(range.from, exponent_);
    step_ = digits_at(range.step, exponent_);
    negative_ = range.from.negative;
    make_text();
}

void range_walk::advance()
{
    add_whole(digits_, step_);
    negative_ = false;
    make_text();
}

// Rewrites the text in place, so a view taken from text() earlier no longer holds.
void range_walk::make_text()
{
    text_.clear();
    append_decimal_text(text_, negative_, digits_, exponent_);
}

} // namespace table
