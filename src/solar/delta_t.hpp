// ΔT = TT - UT, seconds, by the polynomials of Espenak & Meeus (2006) for the middle of a
// month, y = year + (month - 0.5) / 12: the long-term parabola -20 + 32 u²,
// u = (y - 1820) / 100, before -500 and after 2150, and a piece for each span between.
#pragma once

namespace solar {

// `year` astronomical (0 is 1 BC), `month` 1..12.
double espenak_meeus_delta_t(int year, int month);

} // namespace solar
