// Fixed-length texts: characters filled on the right with blanks.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace runtime {

// Equal over the length of the shorter, and the rest of the longer only blanks; byte
// by byte and case-sensitive, leading blanks count.
inline bool same_fixed_text(std::string_view a, std::string_view b)
{
    if (a.size() < b.size())
        std::swap(a, b);
    std::size_t i = 0;
    for (; i < b.size(); ++i)
        if (a[i] != b[i])
            return false;
    for (; i < a.size(); ++i)
        if (a[i] != ' ')
            return false;
    return true;
}

} // namespace runtime
