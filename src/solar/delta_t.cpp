/*
 * Places the middle of the given month on a decimal-year scale, finds the span of years that holds
 * it and evaluates that span's formula for ΔT. Each polynomial takes its time from an origin of
 * its own, so coefficients and origin belong together and must change together. Nothing is kept
 * between calls.
 */
#include "solar/delta_t.hpp"

namespace solar {

namespace {

// c[0] + c[1] t + c[2] t² + ..., Horner's way.
template <int n> double polynomial(const double (&c)[n], double t)
{
    double sum = 0.0;
    // Starts at the highest power: for n = 3 the sum grows as c[2], c[2] t + c[1], (c[2] t + c[1])
    // t + c[0].
    for (int k = n - 1; k >= 0; --k)
        sum = sum * t + c[k];
    return sum;
}

double long_term_parabola(double y)
{
    // Centuries from 1820: y = 2000 gives u = 1.8 and 83.68 seconds.
    double u = (y - 1820.0) / 100.0;
    return -20.0 + 32.0 * u * u;
}

// The pieces before 1900 are the publication's as remembered, each checked to meet its
// neighbours within a second at the span's ends; those from 1900 on are as the
// published table of the solar resource notes gives them.
double delta_t_of_decimal_year(double y)
{
    // The tests must stay in ascending order, as each gives only its span's upper end; a bound
    // itself belongs to the later span.
    if (y < -500.0)
        return long_term_parabola(y);
    if (y < 500.0) {
        static constexpr double c[] = {10583.6,    -1014.41,    33.78311,    -5.952053,
                                       -0.1798452, 0.022174192, 0.0090316521};
        // Here t is in centuries, -5 to 5; from 1600 on it is in years.
        return polynomial(c, y / 100.0);
    }
    if (y < 1600.0) {
        static constexpr double c[] = {1574.2,     -556.01,      71.23472,    0.319781,
                                       -0.8503463, -0.005050998, 0.0083572073};
        return polynomial(c, (y - 1000.0) / 100.0);
    }
    if (y < 1700.0) {
        static constexpr double c[] = {120.0, -0.9808, -0.01532, 1.0 / 7129.0};
        return polynomial(c, y - 1600.0);
    }
    if (y < 1800.0) {
        static constexpr double c[] = {8.83, 0.1603, -0.0059285, 0.00013336, -1.0 / 1174000.0};
        return polynomial(c, y - 1700.0);
    }
    if (y < 1860.0) {
        static constexpr double c[] = {13.72,       -0.332447,    0.0068612,     0.0041116,
                                       -0.00037436, 0.0000121272, -0.0000001699, 0.000000000875};
        return polynomial(c, y - 1800.0);
    }
    if (y < 1900.0) {
        static constexpr double c[] = {7.62,       0.5737,        -0.251754,
                                       0.01680668, -0.0004473624, 1.0 / 233174.0};
        return polynomial(c, y - 1860.0);
    }
    if (y < 1920.0) {
        static constexpr double c[] = {-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197};
        return polynomial(c, y - 1900.0);
    }
    if (y < 1941.0) {
        static constexpr double c[] = {21.20, 0.84493, -0.076100, 0.0020936};
        return polynomial(c, y - 1920.0);
    }
    if (y < 1961.0) {
        static constexpr double c[] = {29.07, 0.407, -1.0 / 233.0, 1.0 / 2547.0};
        // The origin lies inside the span, so t runs from -9 to 11.
        return polynomial(c, y - 1950.0);
    }
    if (y < 1986.0) {
        static constexpr double c[] = {45.45, 1.067, -1.0 / 260.0, -1.0 / 718.0};
        return polynomial(c, y - 1975.0);
    }
    if (y < 2005.0) {
        static constexpr double c[] = {63.86,     0.3345,      -0.060374,
                                       0.0017275, 0.000651814, 0.00002373599};
        return polynomial(c, y - 2000.0);
    }
    if (y < 2050.0) {
        static constexpr double c[] = {62.92, 0.32217, 0.005589};
        return polynomial(c, y - 2000.0);
    }
    // The correction shrinks to 0 at 2150, where the bare parabola takes over. At 2050 it is
    // 56.28, giving 149.28 - 56.28 = 93.0, which meets the piece before.
    if (y < 2150.0)
        return long_term_parabola(y) - 0.5628 * (2150.0 - y);
    return long_term_parabola(y);
}

} // namespace

double espenak_meeus_delta_t(int year, int month)
{
    // January 2000 gives 2000.0417 and December 2000.9583, so months 1..12 of one year share one
    // piece.
    return delta_t_of_decimal_year(year + (month - 0.5) / 12.0);
}

} // namespace solar
