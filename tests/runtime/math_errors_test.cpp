// Intrinsic-function checks and the arithmetic traps: each error row raises a
// MATH run-time error with its number and message; the rest compute.
#include "runtime/errors.hpp"
#include "runtime/fp.hpp"
#include "runtime/intrinsics.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

namespace {

using runtime::run_time_error;

// Calls the numeric runtime with chosen arguments and compares the value returned or the error
// thrown. Failing calls go through raised_by, which turns the exception into a value, so number,
// kind, message and printed report can be compared like ordinary results. Many arguments come in
// pairs around a limit, one that must raise and a close neighbour that must compute. The tests
// keep no data in common, but the floating-point exception flags outlive a call, so some checks
// also look at the state a call leaves behind.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// 2^63 is a power of two and so exact as a double. It is the first magnitude that the
// trigonometric functions and the integer conversion refuse; the next double below it is 2^63 -
// 1024.
constexpr double two_to_63 = 9223372036854775808.0;

// Runs `call` and returns the error it raised; fails the test when none is raised.
run_time_error raised_by(const std::function<void()>& call)
{
    try {
        // Only run_time_error is caught here. An exception of another type passes through and ends
        // the calling test as a failure.
        call();
    } catch (const run_time_error& error) {
        return error;
    }
    // ADD_FAILURE records the failure without leaving the function, so a default error is returned
    // and the caller's comparisons still run against it.
    ADD_FAILURE() << "no run-time error raised";
    return {};
}

// The call is wrapped without parameters so that functions of one and two arguments fit the same
// table. `what` serves only to name the row in a failure.
struct error_case {
    const char* what;
    std::function<void()> call;
    int number;
    const char* message;
};

TEST(MathErrors, EveryFailingArgumentRaisesItsNumberedMathError)
{
    // The rows fix which error wins when several seem to fit. An infinite angle is a DOMAIN error,
    // while a finite one of 2^63 or more is TLOSS. 0/0 is invalid, not a division by zero. -2^63
    // is refused as an integer although 64 bits could hold it. 0x1.ffffffp127 lies exactly halfway
    // between FLT_MAX and 2^128; the tie goes to the even neighbour, 2^128, which a single cannot
    // hold.
    const error_case cases[] = {
        {"acos(1+ulp)", [] { runtime::intrinsic_acos(std::nextafter(1.0, 2.0)); }, 6201,
         "acos: DOMAIN error"},
        {"acos(-1.19)", [] { runtime::intrinsic_acos(-1.19); }, 6201, "acos: DOMAIN error"},
        {"acos(-inf)", [] { runtime::intrinsic_acos(-inf); }, 6201, "acos: DOMAIN error"},
        {"acos(nan)", [] { runtime::intrinsic_acos(nan); }, 6201, "acos: DOMAIN error"},
        {"sqrt(-tiny)", [] { runtime::intrinsic_sqrt(-DBL_TRUE_MIN); }, 6201, "sqrt: DOMAIN error"},
        {"sqrt(-inf)", [] { runtime::intrinsic_sqrt(-inf); }, 6201, "sqrt: DOMAIN error"},
        {"sqrt(nan)", [] { runtime::intrinsic_sqrt(nan); }, 6201, "sqrt: DOMAIN error"},
        {"sin(1e19)", [] { runtime::intrinsic_sin(1e19); }, 6205, "sin: TLOSS error"},
        {"cos(-2^63)", [] { runtime::intrinsic_cos(-two_to_63); }, 6205, "cos: TLOSS error"},
        {"tan(2^63)", [] { runtime::intrinsic_tan(two_to_63); }, 6205, "tan: TLOSS error"},
        {"tan(1e300)", [] { runtime::intrinsic_tan(1e300); }, 6205, "tan: TLOSS error"},
        {"sin(inf)", [] { runtime::intrinsic_sin(inf); }, 6201, "sin: DOMAIN error"},
        {"cos(-inf)", [] { runtime::intrinsic_cos(-inf); }, 6201, "cos: DOMAIN error"},
        {"tan(nan)", [] { runtime::intrinsic_tan(nan); }, 6201, "tan: DOMAIN error"},
        {"(-8)**(1/3)", [] { runtime::intrinsic_power(-8.0, 1.0 / 3.0); }, 6201,
         "**: DOMAIN error"},
        {"nan**2", [] { runtime::intrinsic_power(nan, 2.0); }, 6201, "**: DOMAIN error"},
        {"2**nan", [] { runtime::intrinsic_power(2.0, nan); }, 6201, "**: DOMAIN error"},
        {"1e200**2", [] { runtime::intrinsic_power(1e200, 2.0); }, 6203, "**: OVERFLOW error"},
        {"0**-1", [] { runtime::intrinsic_power(0.0, -1.0); }, 6202, "**: SING error"},
        {"1/0", [] { runtime::checked_divide(1.0, 0.0); }, 6103,
         "floating-point error: divide by zero"},
        {"-1/-0", [] { runtime::checked_divide(-1.0, -0.0); }, 6103,
         "floating-point error: divide by zero"},
        {"0/0", [] { runtime::checked_divide(0.0, 0.0); }, 6101, "floating-point error: invalid"},
        {"1e300/1e-300", [] { runtime::checked_divide(1e300, 1e-300); }, 6104,
         "floating-point error: overflow"},
        {"store 4e38", [] { runtime::store_real4(4e38); }, 6104, "floating-point error: overflow"},
        {"store -4e38", [] { runtime::store_real4(-4e38); }, 6104,
         "floating-point error: overflow"},
        {"store halfway past FLT_MAX", [] { runtime::store_real4(0x1.ffffffp127); }, 6104,
         "floating-point error: overflow"},
        {"int 1e19", [] { runtime::real_to_integer(1e19); }, 6101, "floating-point error: invalid"},
        {"int -2^63", [] { runtime::real_to_integer(-two_to_63); }, 6101,
         "floating-point error: invalid"},
        {"int nan", [] { runtime::real_to_integer(nan); }, 6101, "floating-point error: invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run_time_error error = raised_by(c.call);
        // The trap numbers 61xx and the function numbers 62xx both arrive with the kind math, so
        // the number alone tells the two groups apart.
        EXPECT_EQ(error.number, c.number);
        EXPECT_EQ(error.kind, runtime::statement_kind::math);
        EXPECT_EQ(error.message, c.message);
        // Nothing of the failed call is left behind: arithmetic after it still traps.
        EXPECT_EQ(raised_by([] { runtime::checked_divide(1.0, 0.0); }).number, 6103);
    }
}

TEST(MathErrors, ReportsAreMathReportsWithTheLetterM)
{
    // The whole text is compared, with its leading CR LF and the CR LF after each line, because
    // the letter, the number and the statement name are put together only in report_text.
    EXPECT_EQ(runtime::report_text(raised_by([] { runtime::intrinsic_acos(-1.19); })),
              "\r\nrun-time error M6201: MATH\r\n- acos: DOMAIN error\r\n");
    EXPECT_EQ(runtime::report_text(raised_by([] { runtime::intrinsic_tan(1e19); })),
              "\r\nrun-time error M6205: MATH\r\n- tan: TLOSS error\r\n");
    EXPECT_EQ(runtime::report_text(raised_by([] { runtime::checked_divide(1.0, 0.0); })),
              "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by zero\r\n");
    EXPECT_EQ(runtime::report_text(raised_by([] { runtime::store_real4(4e38); })),
              "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n");
}

// The limits themselves belong to the domain: acos takes -1 and 1, sqrt takes both zeros and
// infinity, and the angles reach up to the last double below 2^63.
TEST(MathErrors, ArgumentsAtTheEdgesOfTheDomainsCompute)
{
    EXPECT_EQ(runtime::intrinsic_acos(1.0), 0.0);
    EXPECT_EQ(runtime::intrinsic_acos(-1.0), std::numbers::pi);
    EXPECT_EQ(runtime::intrinsic_acos(0.0), std::numbers::pi / 2);
    EXPECT_EQ(runtime::intrinsic_sqrt(0.0), 0.0);
    // -0.0 compares equal to 0.0, so the equality check on the next line could not notice a lost
    // sign; signbit can.
    EXPECT_TRUE(std::signbit(runtime::intrinsic_sqrt(-0.0)));
    EXPECT_EQ(runtime::intrinsic_sqrt(-0.0), 0.0);
    EXPECT_EQ(runtime::intrinsic_sqrt(inf), inf);
    EXPECT_EQ(runtime::intrinsic_sqrt(2.25), 1.5);
    // 9e18 is still below 2^63, about 9.22e18. The result must equal the library's bit for bit, so
    // no reduction or rounding of the argument may be added on the way.
    EXPECT_EQ(runtime::intrinsic_sin(9e18), std::sin(9e18));
    double below_limit = std::nextafter(two_to_63, 0.0);
    EXPECT_EQ(runtime::intrinsic_cos(-below_limit), std::cos(-below_limit));
    EXPECT_EQ(runtime::intrinsic_tan(below_limit), std::tan(below_limit));
    // After a run of calls that succeed at the limits, an overflowing store must still be
    // reported.
    EXPECT_EQ(raised_by([] { runtime::store_real4(4e38); }).number, 6104);
}

// A negative base is accepted when the exponent is a whole number, in contrast to (-8)**(1/3),
// which is a DOMAIN error.
TEST(MathErrors, SquaresOfAnyFiniteSingleValueCompute)
{
    EXPECT_EQ(runtime::store_real4(runtime::intrinsic_power(-3.0, 2.0)), 9.0f);
    EXPECT_EQ(runtime::intrinsic_power(0.0, 2.0), 0.0);
    EXPECT_EQ(runtime::intrinsic_power(-2.0, 3.0), -8.0);
    double largest = FLT_MAX;
    // The square is formed in double: FLT_MAX squared is about 1.16e77, far below the double limit
    // of about 1.8e308, so squaring a single value cannot overflow before it is stored.
    EXPECT_EQ(runtime::intrinsic_power(largest, 2.0), largest * largest);
    double tiniest = FLT_TRUE_MIN;
    // The smallest single is 2^-149; its square, 2^-298, is still a normal double and therefore
    // exact.
    EXPECT_EQ(runtime::intrinsic_power(tiniest, 2.0), tiniest * tiniest);
}

TEST(MathErrors, UnderflowKeepsTheComputedResult)
{
    // 1e-400 lies below the smallest double and becomes zero without an error. 1e-320, in the next
    // case, survives as a subnormal and must not be flushed to zero.
    EXPECT_EQ(runtime::intrinsic_power(1e-200, 2.0), 0.0);
    double subnormal = runtime::intrinsic_power(1e-160, 2.0);
    EXPECT_GT(subnormal, 0.0);
    EXPECT_LT(subnormal, DBL_MIN);
    // The smallest normal single is about 1.18e-38, so 1e-40 is kept with fewer significant bits,
    // while 1e-50 is too small for even the last subnormal.
    EXPECT_EQ(runtime::store_real4(1e-40), static_cast<float>(1e-40));
    EXPECT_EQ(std::fpclassify(runtime::store_real4(1e-40)), FP_SUBNORMAL);
    EXPECT_EQ(runtime::store_real4(1e-50), 0.0f);
    // This holds for either sign of zero, since -0.0f equals 0.0f; the sign is left unchecked.
    EXPECT_EQ(runtime::store_real4(-1e-50), 0.0f);
}

TEST(MathErrors, MathErrorHandlerReturnsOnlyForUnderflowAndPloss)
{
    using runtime::math_error_type;
    // These two calls stand outside raised_by on purpose: if the handler threw, the exception
    // would end the test as a failure.
    runtime::math_error_handler({math_error_type::underflow, "pow", 1e-200, 2.0, 0.0});
    runtime::math_error_handler({math_error_type::ploss, "sin", 1e18, 0.0, 0.5});
    auto error = raised_by([] {
        runtime::math_error_handler({math_error_type::overflow, "fmod", 1.0, 0.0, 0.0});
    });
    // The handler is given the C library's name fmod, but the message carries the name mod.
    EXPECT_EQ(error.message, "mod: OVERFLOW error");
    EXPECT_EQ(error.number, 6203);
}

TEST(MathErrors, ATrapInsideAnIntrinsicIsLeftToTheFunction)
{
    for (runtime::fp_trap trap : {runtime::fp_trap::invalid, runtime::fp_trap::divide_by_zero,
                                  runtime::fp_trap::overflow}) {
        // The flags are set beforehand so that the check after the call proves they were cleared,
        // not merely that nothing had raised them.
        std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
        // With the source given as intrinsic the handler returns instead of throwing, which leaves
        // the function free to report its own error, such as DOMAIN instead of invalid.
        EXPECT_NO_THROW(runtime::fp_trap_handler(trap, runtime::trap_source::intrinsic));
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << static_cast<int>(trap);
    }
}

TEST(MathErrors, TrapsOutsideAnIntrinsicNameTheirException)
{
    using runtime::fp_trap;
    const std::pair<fp_trap, const char*> cases[] = {
        {fp_trap::invalid, "floating-point error: invalid"},
        {fp_trap::denormal, "floating-point error: denormal"},
        {fp_trap::divide_by_zero, "floating-point error: divide by zero"},
        {fp_trap::overflow, "floating-point error: overflow"},
        {fp_trap::underflow, "floating-point error: underflow"},
        {fp_trap::inexact, "floating-point error: inexact"},
        {fp_trap::stack_fault, "floating-point error: stack overflow"},
    };
    for (const auto& [trap, message] : cases) {
        // Without a second argument the trap counts as one outside an intrinsic, and every kind
        // throws, underflow and inexact included.
        auto error = raised_by([trap] { runtime::fp_trap_handler(trap); });
        // The enumerators' values are the error numbers themselves, so renumbering fp_trap would
        // change what users see in the report.
        EXPECT_EQ(error.number, static_cast<int>(trap));
        EXPECT_EQ(error.message, message);
    }
}

TEST(MathErrors, CheckedDivisionAndStorePassOrdinaryValues)
{
    EXPECT_EQ(runtime::checked_divide(0.0, 5.0), 0.0);
    // A third has no exact binary form; an inexact quotient is an ordinary result and raises
    // nothing.
    EXPECT_EQ(runtime::checked_divide(1.0, 3.0), 1.0 / 3.0);
    EXPECT_EQ(runtime::store_real4(FLT_MAX), FLT_MAX);
    // Still rounds down to the largest single value.
    EXPECT_EQ(runtime::store_real4(std::nextafter(0x1.ffffffp127, 0.0)), FLT_MAX);
    // 0.1 changes value when it is narrowed to single, and that rounding is no error either.
    EXPECT_EQ(runtime::store_real4(0.1), 0.1f);
}

TEST(MathErrors, RealToIntegerTruncatesAndWrapsTo32Bits)
{
    // The fraction is dropped toward zero, so -14.99 gives -14 and not -15.
    EXPECT_EQ(runtime::real_to_integer(14.99), 14);
    EXPECT_EQ(runtime::real_to_integer(-14.99), -14);
    EXPECT_EQ(runtime::real_to_integer(24.0), 24);
    // Beyond 32 bits only the low 32 bits are kept: 3000000000 - 4294967296 = -1294967296. In the
    // same way 4294967297.5 is first cut to 4294967297, which is 2^32 + 1, and leaves 1.
    EXPECT_EQ(runtime::real_to_integer(3e9), -1294967296);
    EXPECT_EQ(runtime::real_to_integer(2147483648.0), -2147483647 - 1);
    EXPECT_EQ(runtime::real_to_integer(4294967297.5), 1);
    EXPECT_EQ(runtime::real_to_integer(std::nextafter(two_to_63, 0.0)), -1024); // 2^63 - 1024
}

} // namespace
