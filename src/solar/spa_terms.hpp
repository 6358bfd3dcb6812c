// The published tables of the Solar Position Algorithm (Reda & Andreas): the Earth's
// periodic terms (VSOP87, as the paper truncates them) and the 63 terms of nutation in
// longitude and obliquity. spa_terms.cpp is generated from the CSV files beside it by
// make-spa-terms.
#pragma once

namespace solar {

// One term A cos(B + C JME) of a heliocentric series, A in 1e-8 rad (or AU).
struct periodic_term {
    double a;
    double b;
    double c;
};

struct term_series {
    const periodic_term* terms;
    int count;
};

// L0..L5, B0..B1, R0..R4.
extern const term_series earth_l[];
extern const int earth_l_count;
extern const term_series earth_b[];
extern const int earth_b_count;
extern const term_series earth_r[];
extern const int earth_r_count;

// The argument sum Yi0 X0 + ... + Yi4 X4 and the coefficients of Δψ (a + b JCE) and Δε
// (c + d JCE), in 0.0001 arc seconds.
struct nutation_term {
    int y[5];
    double a;
    double b;
    double c;
    double d;
};

extern const nutation_term nutation_terms[];
extern const int nutation_term_count;

} // namespace solar
