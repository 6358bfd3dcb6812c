// Fixed-length texts: characters filled on the right with blanks.
#pragma once

#include <algorithm>
#include <string_view>

namespace runtime {

// Equal over the length of the shorter, and the rest of the longer only blanks; byte
// by byte and case-sensitive, leading blanks count.
inline bool same_fixed_text(std::string_view a, std::string_view b)
{
    auto common = std::min(a.size(), b.size());
    if (a.substr(0, common) != b.substr(0, common))
        return false;
    auto rest = a.size() > common ? a.substr(common) : b.substr(common);
    return rest.find_first_not_of(' ') == std::string_view::npos;
}

} // namespace runtime
