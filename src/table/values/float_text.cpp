#include "table/values/float_text.hpp"

#include <charconv>

namespace table {

char* float_text(float value, char* out) { return std::to_chars(out, out + 24, value).ptr; }

} // namespace table
