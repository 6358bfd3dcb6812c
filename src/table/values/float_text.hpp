#pragma once

namespace table {

// The room float_text needs at `out`: its text is at most 15 characters ("-1.2345678e-38"),
// but it copies whole words of digits and so may write up to 22 bytes; writers reserve this
// much.
constexpr int float_text_max = 24;

// Writes `value` as the shortest text that reads back to the same float, in fixed or
// scientific notation, whichever is shorter (fixed on a tie), exactly as the plain
// std::to_chars(out, out + float_text_max, value) does: "-0", "1e+10", "1.5e-07", a whole
// number in fixed notation with all its digits ("123456792"), "inf", "-inf", "nan",
// "-nan". Returns the end of the text. It writes no byte past out + float_text_max, but
// may leave scratch between the end it returns and that bound.
char* float_text(float value, char* out);

} // namespace table
