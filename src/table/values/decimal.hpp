// Exact decimal numbers as they are typed, and the values of a range worked out
// exactly: FROM + i x STEP, digit by digit, never through binary floating point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace table {

// value = -1^negative x digits x 10^exponent, where digits is a whole number written
// most significant digit first, without leading zeros ("0" for zero). The sign of a
// zero is kept: "-0" converts to a negative zero.
struct decimal {
    bool negative = false;
    std::string digits = "0";
    long long exponent = 0;
};

// The ordinary decimal forms: an optional sign, digits with at most one point and at
// least one digit, and an optional exponent (e or E, an optional sign, digits).
// Anything else, blanks included, gives nullopt.
std::optional<decimal> parse_decimal(std::string_view text);

// The value in plain notation, as short as it goes: "12.5", "0.1", "300", "-0".
std::string decimal_text(const decimal& value);

// -1, 0 or 1 as a is below, equal to or above b; zeros of either sign are equal.
int compare(const decimal& a, const decimal& b);

// The lowest power of ten a decimal's digits reach (its exponent once trailing zeros
// are dropped); 0 for zero.
long long lowest_place(const decimal& value);

// a + b, exactly; a zero sum is positive.
decimal add(const decimal& a, const decimal& b);

// FROM, TO and STEP of a range; FROM and TO not negative (but for "-0"), STEP > 0,
// FROM <= TO.
struct decimal_range {
    decimal from;
    decimal to;
    decimal step;
};

// How many values FROM + i x STEP (i = 0, 1, ...) lie at or below TO; any count
// above `limit` is given as limit + 1. The values are counted, not produced.
std::uint64_t count_values(const decimal_range& range, std::uint64_t limit);

// The values of a range in order, each as the plain text of its exact value. Adding
// STEP changes the running value in place, so the walk needs no more memory as it goes.
class range_walk {
public:
    explicit range_walk(const decimal_range& range);

    // The current value's text ("0", "0.1", ...).
    std::string_view text() const { return text_; }
    // Moves to the next value (past TO as well: the caller counts).
    void advance();

private:
    void make_text();

    std::string digits_; // the running value at `exponent_`, no leading zeros
    std::string step_;   // STEP at `exponent_`
    long long exponent_ = 0;
    bool negative_ = false; // only for a first value of "-0"
    std::string text_;
};

} // namespace table
