// How tests show a single-precision value and a run-time error number: the value's
// bits, so that two results compare exactly, and the number as the report writes it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

namespace support {

inline std::string hex(float value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", std::bit_cast<std::uint32_t>(value));
    return text;
}

inline std::string error_text(int number) { return "F" + std::to_string(number); }

} // namespace support
