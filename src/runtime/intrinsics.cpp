/*
 * Checks arguments and results around the standard math functions and routes each detected error
 * through one path. An intrinsic builds a math_error_record and gives it to signal_error, which
 * calls the trap handler and then math_error_handler. That handler either raises the MATH error or
 * returns, in which case the record's result goes back to the caller. Most wrappers test the
 * argument before computing; the power function computes first, because overflow and underflow
 * show only in its result.
 */
#include "runtime/intrinsics.hpp"

#include "runtime/errors.hpp"
#include "runtime/fp.hpp"

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace runtime {

namespace {

// The indefinite value: the default result of a DOMAIN or TLOSS error.
constexpr double indefinite = -std::numeric_limits<double>::quiet_NaN();

// Trigonometric arguments from here on have lost every digit of their fraction.
constexpr double tloss_limit = 9223372036854775808.0; // 2^63

std::string_view type_word(math_error_type type)
{
    switch (type) {
    case math_error_type::domain:
        return "DOMAIN";
    case math_error_type::sing:
        return "SING";
    case math_error_type::overflow:
        return "OVERFLOW";
    case math_error_type::underflow:
        return "UNDERFLOW";
    case math_error_type::tloss:
        return "TLOSS";
    case math_error_type::ploss:
        return "PLOSS";
    }
    return "";
}

// Only the text of the report changes: an overflowing "pow" reads "**: OVERFLOW error".
std::string_view report_name(std::string_view name)
{
    if (name == "pow")
        return "**";
    if (name == "fmod")
        return "mod";
    return name;
}

// The trapping exception that belongs to an error type, if it has one.
std::optional<fp_trap> trap_of(math_error_type type)
{
    switch (type) {
    case math_error_type::domain:
    case math_error_type::tloss:
        return fp_trap::invalid;
    case math_error_type::sing:
        return fp_trap::divide_by_zero;
    case math_error_type::overflow:
        return fp_trap::overflow;
    // Underflow and partial loss have no trap, matching the two types for which math_error_handler
    // returns.
    default:
        return std::nullopt;
    }
}

// Hands a detected error on: its trap first (which the function absorbs), then the
// error handler. Returns the result to deliver.
double signal_error(math_error_record record)
{
    // The trap must come first, because math_error_handler raises for each type that has one and
    // control does not come back.
    if (auto trap = trap_of(record.type))
        fp_trap_handler(*trap, trap_source::intrinsic);
    math_error_handler(record);
    return record.result;
}

std::optional<math_error_type> trigonometric_error(double x)
{
    // Tested before the size, since infinity would otherwise also pass the limit test and be
    // called TLOSS.
    if (!std::isfinite(x))
        return math_error_type::domain;
    if (std::fabs(x) >= tloss_limit)
        return math_error_type::tloss;
    return std::nullopt;
}

// An x of 1e18 goes on to the function, while 1e19 is past 2^63 and becomes TLOSS, number 6205.
double trigonometric(std::string_view name, double (*function)(double), double x)
{
    // One comparison passes every argument in range; NaN and infinity fail it too.
    if (!(std::fabs(x) < tloss_limit))
        if (auto error = trigonometric_error(x))
            return signal_error({*error, name, x, 0.0, indefinite});
    return function(x);
}

// Infinity equals its own truncation, so the finite test is what keeps it from counting as whole.
bool is_whole(double y) { return std::isfinite(y) && y == std::trunc(y); }

std::optional<math_error_type> power_error(double x, double y, double result)
{
    // NaN is an error even where std::pow gives a number, as in 1 ** NaN. A negative base needs a
    // whole exponent: (-2) ** 3 passes, (-8) ** 0.5 is DOMAIN.
    if (std::isnan(x) || std::isnan(y) || (x < 0.0 && std::isfinite(y) && !is_whole(y)))
        return math_error_type::domain;
    // Must precede the overflow test: 0 ** -1 computes as infinity and would be reported as
    // OVERFLOW.
    if (x == 0.0 && y < 0.0)
        return math_error_type::sing;
    // An infinite argument that gives an infinite result counts as overflow too.
    if (std::isinf(result))
        return math_error_type::overflow;
    bool finite_arguments = std::isfinite(x) && std::isfinite(y);
    // Zero results that are exact are left out, such as 0 ** 2 or infinity ** -1. Subnormal
    // results count: 2 ** -1030 lies below DBL_MIN, 2 ** -1022, and its computed value is still
    // delivered.
    if (finite_arguments && x != 0.0 && std::fabs(result) < DBL_MIN)
        return math_error_type::underflow;
    return std::nullopt;
}

} // namespace

int math_error_number(math_error_type type)
{
    switch (type) {
    case math_error_type::domain:
        return 6201;
    case math_error_type::sing:
        return 6202;
    case math_error_type::overflow:
        return 6203;
    case math_error_type::underflow:
        return 6204;
    case math_error_type::tloss:
        return 6205;
    case math_error_type::ploss:
        return 6206;
    }
    return 0;
}

void math_error_handler(const math_error_record& record)
{
    if (record.type == math_error_type::underflow || record.type == math_error_type::ploss)
        return;
    std::string message(report_name(record.name));
    message += ": ";
    message += type_word(record.type);
    message += " error";
    raise_math_error(math_error_number(record.type), message);
}

double intrinsic_sin(double x)
{
    return trigonometric(
        "sin", [](double v) { return std::sin(v); }, x);
}

double intrinsic_cos(double x)
{
    return trigonometric(
        "cos", [](double v) { return std::cos(v); }, x);
}

double intrinsic_tan(double x)
{
    return trigonometric(
        "tan", [](double v) { return std::tan(v); }, x);
}

double intrinsic_sqrt(double x)
{
    // NaN needs its own test because it compares false with 0.0; negative zero passes and its root
    // is negative zero.
    if (std::isnan(x) || x < 0.0)
        return signal_error({math_error_type::domain, "sqrt", x, 0.0, indefinite});
    return std::sqrt(x);
}

double intrinsic_acos(double x)
{
    if (!(std::fabs(x) <= 1.0)) // NaN included
        return signal_error({math_error_type::domain, "acos", x, 0.0, indefinite});
    return std::acos(x);
}

double intrinsic_power(double x, double y)
{
    double result = std::pow(x, y);
    if (auto error = power_error(x, y, result)) {
        // Outside DOMAIN the value from std::pow is kept, which is what lets an underflowed result
        // reach the caller.
        double delivered = *error == math_error_type::domain ? indefinite : result;
        return signal_error({*error, "pow", x, y, delivered});
    }
    return result;
}

} // namespace runtime
