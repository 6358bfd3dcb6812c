// The decimal digits of an integer, written right to left: the one way every editor,
// and the decimal expansion, turns an integer into its characters.
#pragma once

#include <cstdint>
#include <cstring>

namespace recio {

inline constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324"
                                      "25262728293031323334353637383940414243444546474849"
                                      "50515253545556575859606162636465666768697071727374"
                                      "75767778798081828384858687888990919293949596979899";

// The digits of n, at least `at_least` of them (leading zeros make up the rest), so
// that they end at `end`; returns where they start. 0 with at_least 0 has no digits.
// Two digits a step while more than two are to come (a division by the constant 100 is
// a multiplication), then the last one or two.
inline char* put_digits(char* end, std::uint32_t n, int at_least = 1)
{
    for (; n >= 100 || at_least > 2; at_least -= 2) {
        end -= 2;
        std::memcpy(end, digit_pairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (n >= 10 || at_least == 2) {
        end -= 2;
        std::memcpy(end, digit_pairs + 2 * n, 2);
    } else if (n != 0 || at_least == 1) {
        *--end = static_cast<char>('0' + n);
    }
    return end;
}

} // namespace recio
