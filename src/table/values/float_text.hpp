#pragma once

namespace table {

// The most bytes float_text writes: 15 for any finite float ("-1.2345678e-38"), 4 for
// "-inf" and "-nan"; writers reserve this much.
constexpr int float_text_max = 24;

// Writes `value` as the shortest text that reads back to the same float, in fixed or
// scientific notation, whichever is shorter (fixed on a tie), exactly as the plain
// std::to_chars(out, out + float_text_max, value) does: "-0", "1e+10", "1.5e-07", a whole
// number in fixed notation with all its digits ("123456792"), "inf", "-inf", "nan",
// "-nan". Returns the end of the text; writes at most float_text_max bytes.
char* float_text(float value, char* out);

} // namespace table
