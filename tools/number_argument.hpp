// A whole-number argument of the check tools (--threads, --stride): digits only, above 0.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace tools {

inline bool number_argument(const char* text, std::uint64_t& value)
{
    char* end = nullptr;
    unsigned long long parsed = std::strtoull(text, &end, 10);
    if (!end || *end != '\0' || parsed == 0)
        return false;
    value = parsed;
    return true;
}

} // namespace tools
