// The intrinsic functions the geometry calls, each wrapped with its error check.
// An argument outside the function's domain ends the program with a MATH report;
// underflow and partial loss of significance keep the computed result.
#pragma once

#include <string_view>

namespace runtime {

enum class math_error_type { domain, sing, overflow, underflow, tloss, ploss };

struct math_error_record {
    math_error_type type = math_error_type::domain;
    std::string_view name; // "sin", "cos", "tan", "sqrt", "acos", "pow"
    double argument1 = 0.0;
    double argument2 = 0.0; // the exponent of "pow"
    double result = 0.0;    // what the function computed
};

// The report number of an error type: 6201 DOMAIN ... 6206 PLOSS.
int math_error_number(math_error_type type);

// Returns for UNDERFLOW and PLOSS (the result stands); otherwise raises the MATH
// error "<name>: <TYPE> error", the power function being named "**".
void math_error_handler(const math_error_record& record);

double intrinsic_sin(double x);
double intrinsic_cos(double x);
double intrinsic_tan(double x);
double intrinsic_sqrt(double x);
double intrinsic_acos(double x);
double intrinsic_power(double x, double y); // x**y

} // namespace runtime
