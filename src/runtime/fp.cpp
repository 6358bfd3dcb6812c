/*
 * Checks floating-point operations in software and raises a math error when a result or operand is
 * not acceptable. The arithmetic functions call fp_trap_handler with its default source, which
 * throws, so the code after a failed check is not reached.
 */
#include "runtime/fp.hpp"

#include "runtime/errors.hpp"

#include <cfenv>
#include <cmath>
#include <string>

namespace runtime {

void setup_fp_environment()
{
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
}

const char* fp_trap_word(fp_trap trap)
{
    switch (trap) {
    case fp_trap::invalid:
        return "invalid";
    case fp_trap::denormal:
        return "denormal";
    case fp_trap::divide_by_zero:
        return "divide by zero";
    case fp_trap::overflow:
        return "overflow";
    case fp_trap::underflow:
        return "underflow";
    case fp_trap::inexact:
        return "inexact";
    case fp_trap::stack_fault:
        return "stack overflow";
    }
    return "";
}

void fp_trap_handler(fp_trap trap, trap_source source)
{
    if (source == trap_source::intrinsic) {
        // The function's own check reports the error; leave the flags clean.
        std::feclearexcept(FE_ALL_EXCEPT);
        return;
    }
    raise_math_error(static_cast<int>(trap),
                     std::string("floating-point error: ") + fp_trap_word(trap));
}

double checked_divide(double x, double y)
{
    if (std::isnan(x) || std::isnan(y))
        fp_trap_handler(fp_trap::invalid);
    if (y == 0.0)
        fp_trap_handler(x == 0.0 ? fp_trap::invalid : fp_trap::divide_by_zero);
    double quotient = x / y;
    // An infinite x gives an infinite quotient without overflow, so only a finite x traps here.
    if (std::isinf(quotient) && std::isfinite(x))
        fp_trap_handler(fp_trap::overflow);
    return quotient;
}

float store_real4(double value)
{
    if (std::isnan(value))
        fp_trap_handler(fp_trap::invalid);
    float stored = static_cast<float>(value);
    // Catches finite values too large for a float, such as 1e39, and also a value that was already
    // infinite.
    if (std::isinf(stored))
        fp_trap_handler(fp_trap::overflow);
    return stored;
}

std::int32_t real_to_integer(double value)
{
    constexpr double two_to_63 = 9223372036854775808.0;
    // Must come before the cast, which is undefined for NaN and for values outside the 64-bit
    // range.
    if (std::isnan(value) || std::fabs(value) >= two_to_63)
        fp_trap_handler(fp_trap::invalid);
    auto wide = static_cast<std::int64_t>(value); // truncates toward zero
    // Going through unsigned drops the high bits: 4294967301.7 truncates to 4294967301, which is
    // 2^32 + 5, and the result is 5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

} // namespace runtime
