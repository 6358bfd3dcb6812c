// Shortest round-trip text of a float, after the Schubfach idea (R. Giulietti, "The
// Schubfach way to render doubles"): scale the value and the ends of its rounding
// interval by 10^-k, with k chosen so that the scaled interval is between 1 and 10 wide;
// then at most one multiple of 10 lies in it, and when none does, the integer below or
// above the scaled value is the shortest decimal.
#include "table/values/float_text.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace table {

namespace {

__extension__ typedef unsigned __int128 uint128;

// An unsigned 256-bit number, only to build the table of powers at compile time.
struct wide {
    std::array<std::uint64_t, 4> word{}; // least significant first
};

constexpr int bit_length(const wide& x)
{
    for (int i = 3; i >= 0; --i)
        if (x.word[i] != 0)
            return 64 * i + std::bit_width(x.word[i]);
    return 0;
}

constexpr bool bit_set(const wide& x, int n) { return (x.word[n / 64] >> (n % 64)) & 1; }

constexpr wide times_ten(const wide& x)
{
    wide product;
    uint128 carry = 0;
    for (int i = 0; i < 4; ++i) {
        uint128 part = uint128{x.word[i]} * 10 + carry;
        product.word[i] = static_cast<std::uint64_t>(part);
        carry = part >> 64;
    }
    return product;
}

constexpr wide power_of_ten(int n)
{
    wide x;
    x.word[0] = 1;
    for (int i = 0; i < n; ++i)
        x = times_ten(x);
    return x;
}

// 10^p as significand x 2^exponent, the significand 128 bits wide (its top bit set) and
// rounded up. For p >= 0 it is exact: 10^p = 5^p x 2^p and 5^p < 2^128 for every p here.
struct power {
    std::uint64_t high;
    std::uint64_t low;
    int exponent;
};

constexpr power power_entry(int p)
{
    uint128 significand = 0;
    int exponent = 0;
    if (p >= 0) {
        wide x = power_of_ten(p);
        int length = bit_length(x);
        for (int bit = length - 1; bit >= 0 && bit >= length - 128; --bit)
            significand = (significand << 1) | (bit_set(x, bit) ? 1 : 0);
        if (length < 128)
            significand <<= 128 - length;
        exponent = length - 128;
    } else {
        // 2^n / 10^-p by long division, n chosen so that the quotient has 128 bits; the
        // remainder is never 0 (no power of 5 divides a power of 2), so add one. 10^-p is
        // below 10^32 < 2^107, so the remainder fits in 128 bits.
        uint128 divisor = 1;
        for (int i = 0; i < -p; ++i)
            divisor *= 10;
        auto high = static_cast<std::uint64_t>(divisor >> 64);
        int length = high != 0 ? 64 + std::bit_width(high)
                               : std::bit_width(static_cast<std::uint64_t>(divisor));
        int n = 127 + length;
        uint128 remainder = 0;
        for (int bit = n; bit >= 0; --bit) {
            remainder = remainder << 1 | (bit == n ? 1 : 0);
            significand <<= 1;
            if (remainder >= divisor) {
                remainder -= divisor;
                significand |= 1;
            }
        }
        significand += 1;
        exponent = -n;
    }
    return {static_cast<std::uint64_t>(significand >> 64), static_cast<std::uint64_t>(significand),
            exponent};
}

// The scale 10^-k for every k a finite float needs: k from floor(log10(2^-149)) = -45 to
// floor(log10(2^104)) = 31.
constexpr int min_p = -31;
constexpr int max_p = 45;

constexpr auto powers = [] {
    std::array<power, max_p - min_p + 1> all{};
    for (int p = min_p; p <= max_p; ++p)
        all[static_cast<std::size_t>(p - min_p)] = power_entry(p);
    return all;
}();

static_assert(powers[static_cast<std::size_t>(-min_p)].high == std::uint64_t{1} << 63);
static_assert(powers[static_cast<std::size_t>(1 - min_p)].high == std::uint64_t{10} << 60);

// (cp x g) / 2^129 rounded to odd: its integer part, with bit 0 set when the fraction is
// not 0. Comparing a rounded-to-odd number with an even integer gives the same answer as
// comparing the exact one, and its floor of a quarter is the exact one's, so it is all the
// choice below needs. Why it is the exact value's: for k <= 0, g is exact; for k > 0 it is
// above 10^-k by less than one unit, so the product is above the exact one by less than
// 2^-98 (cp < 2^31), while the exact value is a multiple of 5^-k (k <= 31), at least
// 2^-72 below the next whole number: the integer part is exact, and a whole exact value
// keeps the top 65 bits of its fraction zero. Judging the fraction by those 65 bits
// assumes no value here has a fraction between 0 and 2^-65; tools/float-text-check
// holds that over every finite float.
std::uint64_t scaled(const power& g, std::uint64_t cp)
{
    uint128 top = uint128{g.high} * cp + ((uint128{g.low} * cp) >> 64); // cp x g / 2^64
    auto whole = static_cast<std::uint64_t>(top >> 65);
    bool fraction =
        ((static_cast<std::uint64_t>(top >> 64) & 1) | static_cast<std::uint64_t>(top)) != 0;
    return whole | (fraction ? 1 : 0);
}

// digits x 10^exponent
struct decimal {
    std::uint64_t digits;
    int exponent;
};

// The shortest decimal in the rounding interval of c x 2^q (c > 0), the nearest to the
// value among several, the even one on a tie. `irregular`: c is the smallest normal
// significand, whose lower neighbour is half as far as the upper one.
decimal shortest(std::uint64_t c, int q, bool irregular)
{
    // k = floor(log10(2^q)), or floor(log10(3/4 x 2^q)) for the narrower interval: the
    // interval scaled by 10^-k is then 1 to 10 wide. 661971961083 / 2^41 is log10(2) and
    // 274743187321 / 2^41 is log10(4/3), both close enough for every q of a float.
    std::int64_t scaled_q = std::int64_t{q} * 661971961083;
    int k = static_cast<int>((irregular ? scaled_q - 274743187321 : scaled_q) >> 41);
    const power& g = powers[static_cast<std::size_t>(-k - min_p)];
    // Quarter units of the scaled value: 4c x 2^q x 10^-k = (4c << shift) x g / 2^129.
    int shift = q + g.exponent + 129;
    std::uint64_t cb = c << 2;
    std::uint64_t v = scaled(g, cb << shift);
    std::uint64_t lower = scaled(g, (cb - (irregular ? 1 : 2)) << shift);
    std::uint64_t upper = scaled(g, (cb + 2) << shift);
    // An even significand reads back from the interval's ends too; an odd one does not.
    std::uint64_t open = c & 1;
    auto inside = [&](std::uint64_t candidate) {
        return lower + open <= 4 * candidate && 4 * candidate + open <= upper;
    };

    std::uint64_t s = v >> 2;
    if (s >= 10) {
        std::uint64_t tens_below = s / 10 * 10;
        bool below_in = inside(tens_below);
        bool above_in = inside(tens_below + 10);
        if (below_in != above_in)
            return {(below_in ? tens_below : tens_below + 10) / 10, k + 1};
    }
    bool s_in = inside(s);
    bool t_in = inside(s + 1);
    if (s_in != t_in)
        return {s_in ? s : s + 1, k};
    // Both: the nearer one, the even one when v is halfway.
    std::uint64_t middle = 4 * s + 2;
    bool take_s = v < middle || (v == middle && s % 2 == 0);
    return {take_s ? s : s + 1, k};
}

// The digits of n < 10^8, eight of them with leading zeros, one to a byte (the first at
// the lowest address), as numbers 0 to 9: halves of four digits, then of two, then one,
// each split by a multiplication in every lane at once. 10486 / 2^20 divides any number
// below 10^4 by 100 and 103 / 2^10 any below 100 by 10, both exactly after the floor.
std::uint64_t eight_digits(std::uint64_t n)
{
    std::uint64_t x = n / 10000 | (n % 10000) << 32;
    std::uint64_t hundreds = (x * 10486) >> 20 & 0x0000007f0000007f;
    x = hundreds | (x - hundreds * 100) << 16;
    std::uint64_t tens = (x * 103) >> 10 & 0x000f000f000f000f;
    return tens | (x - tens * 10) << 8;
}

constexpr std::uint64_t ascii_zeros = 0x3030303030303030;

// The words of digits are stored as they are, first digit first in memory.
static_assert(std::endian::native == std::endian::little);

// The significant digits of d, left-aligned in `text` as characters (16 bytes, the
// rest filler); d.exponent becomes that of the last of them. Returns their count.
int significant_digits(decimal& d, char* text)
{
    std::uint64_t word;
    int count;
    if (d.digits < 100000000) {
        word = eight_digits(d.digits);
        int leading = std::countr_zero(word) / 8;
        int trailing = std::countl_zero(word) / 8;
        count = 8 - leading - trailing;
        d.exponent += trailing;
        word >>= 8 * leading;
        std::memcpy(text, &word, 8);
    } else {
        // Nine digits, the first a 1: every candidate is below 10 x 2^24 < 2 x 10^8.
        word = eight_digits(d.digits - 100000000);
        int trailing = std::countl_zero(word) / 8;
        count = 9 - trailing;
        d.exponent += trailing;
        text[0] = 1;
        std::memcpy(text + 1, &word, 8);
    }
    std::uint64_t characters;
    std::memcpy(&characters, text, 8);
    characters += ascii_zeros;
    std::memcpy(text, &characters, 8);
    text[8] = static_cast<char>(text[8] + '0');
    return count;
}

int digit_count(std::uint64_t n)
{
    int count = 1;
    for (std::uint64_t bound = 10; n >= bound && count < 20; bound *= 10)
        ++count;
    return count;
}

constexpr auto digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The decimal digits of n, ending at `end`.
void write_digits(std::uint64_t n, char* end)
{
    while (n >= 100) {
        end -= 2;
        std::memcpy(end, &digit_pairs[static_cast<std::size_t>(2 * (n % 100))], 2);
        n /= 100;
    }
    if (n >= 10) {
        end -= 2;
        std::memcpy(end, &digit_pairs[static_cast<std::size_t>(2 * n)], 2);
    } else {
        *--end = static_cast<char>('0' + n);
    }
}

// The layouts copy whole words of `text` and may leave filler past the end they return,
// never past out + 21 (the sign's byte and these 21 are within float_text_max).
char* scientific(const char* text, int count, int exponent, char* out)
{
    out[0] = text[0];
    out[1] = '.';
    std::memcpy(out + 2, text + 1, 8);
    char* end = out + (count > 1 ? count + 1 : 1);
    char tail[4] = {'e', exponent < 0 ? '-' : '+'};
    std::memcpy(tail + 2,
                &digit_pairs[static_cast<std::size_t>(2 * (exponent < 0 ? -exponent : exponent))],
                2);
    std::memcpy(end, tail, 4);
    return end + 4;
}

char* fixed(const char* text, int count, int point, char* out)
{
    if (point > 0) {
        std::memcpy(out, text, 8);
        out[point] = '.';
        std::memcpy(out + point + 1, text + point, 8);
        return out + count + 1;
    }
    // At most three zeros after the point: more would make scientific notation shorter.
    std::memcpy(out, "0.000000", 8);
    std::memcpy(out + 2 - point, text, 16);
    return out + 2 - point + count;
}

// A whole number is written with all its digits, not the shortest ones and zeros. Below
// 2^24 (q <= 0) those are the same; above, the number is below 10^15 here, so 2^q < 2^50.
char* whole_number(const char* text, int count, int point, std::uint64_t c, int q, char* out)
{
    if (q <= 0) {
        std::memcpy(out, text, 8);
        std::memcpy(out + count, "00000000", 8);
        return out + point;
    }
    std::uint64_t whole = c << q;
    int length = digit_count(whole);
    write_digits(whole, out + length);
    return out + length;
}

} // namespace

char* float_text(float value, char* out)
{
    auto bits = std::bit_cast<std::uint32_t>(value);
    if (bits >> 31)
        *out++ = '-';
    std::uint32_t biased = (bits >> 23) & 0xff;
    std::uint32_t fraction = bits & 0x7fffff;
    if (biased == 0xff) {
        std::memcpy(out, fraction != 0 ? "nan" : "inf", 3);
        return out + 3;
    }
    if (biased == 0 && fraction == 0) {
        *out = '0';
        return out + 1;
    }
    std::uint64_t c = biased == 0 ? fraction : fraction | (std::uint32_t{1} << 23);
    int q = biased == 0 ? -149 : static_cast<int>(biased) - 150;

    // A whole number below 2^24 is its own shortest decimal: its neighbours are at most 1
    // away, so every decimal with no more digits in its interval is a whole number, and
    // the only one there is the value itself.
    bool small_whole = q <= 0 && q > -24 && (c & ((std::uint64_t{1} << -q) - 1)) == 0;
    decimal d = small_whole ? decimal{c >> -q, 0} : shortest(c, q, fraction == 0 && biased > 1);
    char text[16] = {};
    int count = significant_digits(d, text);
    int point = d.exponent + count; // digits before the point
    int fixed_length = point >= count ? point : point > 0 ? count + 1 : count + 2 - point;
    int scientific_length = count + (count > 1 ? 1 : 0) + 4; // exponents have two digits
    if (fixed_length > scientific_length)
        return scientific(text, count, point - 1, out);
    if (point >= count)
        return whole_number(text, count, point, c, q, out);
    return fixed(text, count, point, out);
}

} // namespace table
