// The floating-point environment and the checked arithmetic of the geometry.
// Faults are found by explicit checks rather than hardware traps, so the
// platform's own library code never runs with exceptions unmasked.
#pragma once

#include <cstdint>

namespace runtime {

// Sets the run's floating-point environment (rounding to nearest, flags clear).
void setup_fp_environment();

// Trap codes; each is also the error number of its report.
enum class fp_trap : int {
    invalid = 6101,
    denormal = 6102,
    divide_by_zero = 6103,
    overflow = 6104,
    underflow = 6105,
    inexact = 6106,
    stack_fault = 6110,
};

// "invalid", "divide by zero", ... as the report names the trap.
const char* fp_trap_word(fp_trap trap);

// Where a trap comes from: the checked arithmetic below, or an intrinsic function's
// check, which reports the error itself.
enum class trap_source : std::uint8_t { arithmetic, intrinsic };

// From an intrinsic function: clears the floating-point flags and returns. Otherwise
// raises "floating-point error: <word>" with the trap's number.
void fp_trap_handler(fp_trap trap, trap_source source = trap_source::arithmetic);

// x / y; a zero divisor traps (divide by zero, or invalid for 0/0), and so does
// a NaN operand (invalid) or a quotient beyond the double range (overflow).
double checked_divide(double x, double y);

// Rounds to single precision as a store does: overflow traps when the rounded
// magnitude exceeds the largest single value; underflow is silent.
float store_real4(double value);

// Truncates toward zero into 64 bits and keeps the low 32; NaN or a magnitude of
// 2^63 or more traps with invalid operation.
std::int32_t real_to_integer(double value);

} // namespace runtime
