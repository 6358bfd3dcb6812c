/*
 * Translates tracking codes to names through one switch, which the reverse lookup reuses so that
 * both directions agree on the spelling.
 */
#include "table/values/codes.hpp"

namespace table {

std::string_view code_name(solar::tracking code)
{
    switch (code) {
    case solar::tracking::ns:
        return "ns";
    case solar::tracking::ew:
        return "ew";
    case solar::tracking::fix:
        return "fix";
    case solar::tracking::track:
        return "track";
    case solar::tracking::dual:
        return "dual";
    case solar::tracking::unknown:
        break;
    }
    return "";
}

solar::tracking code_named(std::string_view name)
{
    // Tries just these three, so "track", "dual" and the empty text come back as unknown.
    for (auto known : {solar::tracking::ns, solar::tracking::ew, solar::tracking::fix})
        if (name == code_name(known))
            return known;
    return solar::tracking::unknown;
}

} // namespace table
