// edit-check: holds the editors that choose their own exact short way to the general
// way through the decimal expansion, for every finite single-precision value (or every
// STRIDE-th bit pattern), in parallel. Each editor is called through its public
// signature twice: as it goes by itself, and told to take the expansion.
//
//   edit-check [--threads N] [--stride S] [--expansion]
//
// F editing (edit_f): for d = 0 to 4, with and without plus signs, the characters and
// their count; and the results file's fields F4.0, F4.1, F5.1 and F5.2 as they are
// placed, right-justified or asterisks. List-directed editing (edit_list_real). Of
// every bit pattern taken as an integer, edit_list_integer against std::to_chars. With
// --expansion, also the decimal expansion itself (expand_real4) against the digits of
// the exact value as std::to_chars writes it, rounded by the rule of its own.
// Exit status 0 when every value agrees, 1 when one does not (the first are listed),
// 2 for a bad command line.
#include "../number_argument.hpp"
#include "recio/text/decimal.hpp"
#include "recio/text/edit.hpp"
#include "support/exact_expansion.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t patterns = std::uint64_t{1} << 32;
constexpr std::uint64_t chunk = std::uint64_t{1} << 20;
constexpr int max_decimals = 4;
constexpr int shown_differences = 20;

struct field {
    int w;
    int d;
};
constexpr field program_fields[] = {{4, 0}, {4, 1}, {5, 1}, {5, 2}};

struct tally {
    std::uint64_t finite = 0;
    std::uint64_t f_compared = 0;    // (value, d, plus signs) triples
    std::uint64_t f_exact_range = 0; // ... of them with |v| x 10^d below 10^7
    std::uint64_t fields_compared = 0;
    std::uint64_t list_exact_range = 0; // 0 and 10^-5 <= |v| < 10^7
    std::uint64_t integers = 0;
    std::uint64_t expansions = 0;
    std::uint64_t differences = 0;

    void add(const tally& other)
    {
        finite += other.finite;
        f_compared += other.f_compared;
        f_exact_range += other.f_exact_range;
        fields_compared += other.fields_compared;
        list_exact_range += other.list_exact_range;
        integers += other.integers;
        expansions += other.expansions;
        differences += other.differences;
    }
};

struct shared_state {
    std::uint64_t stride = 1;
    bool expansion = false;
    std::atomic<std::uint64_t> next{0};
    std::mutex lock;
    std::vector<std::string> shown;
    tally total;
};

// The characters an editor built ending at `end`, or its count in parentheses when it
// built none.
std::string text(const char* end, std::int64_t count)
{
    if (count >= 0 && count <= recio::edit_area_size)
        return std::string(end - count, static_cast<std::size_t>(count));
    char shown[32];
    std::snprintf(shown, sizeof shown, "(%lld)", static_cast<long long>(count));
    return shown;
}

// A field of width w as the formatted editor places it.
std::string placed(const std::string& chars, int w)
{
    auto width = static_cast<std::size_t>(w);
    if (chars.size() > width)
        return std::string(width, '*');
    std::string field(width - chars.size(), ' ');
    field.append(chars);
    return field;
}

std::string label(const char* format, int a, int b = 0)
{
    char shown[32];
    std::snprintf(shown, sizeof shown, format, a, b);
    return shown;
}

void report(shared_state& shared, tally& counts, std::uint32_t bits, const std::string& what,
            const std::string& shortest, const std::string& general)
{
    ++counts.differences;
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.shown.size() < shown_differences) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "0x%08x (%.9g) %s: by itself \"%s\", by the expansion \"%s\"", bits,
                      static_cast<double>(std::bit_cast<float>(bits)), what.c_str(),
                      shortest.c_str(), general.c_str());
        shared.shown.emplace_back(line);
    }
}

// F characters of `value` for d decimals and no width, the editor's way or the expansion.
std::string f_text(float value, int d, bool plus_signs, recio::real_way way)
{
    char area[recio::edit_area_size];
    char* end = area + sizeof area;
    recio::format_descriptor descriptor{recio::entry_kind::f, recio::shared_sub_kind::none, 0, d,
                                        2};
    return text(end, recio::edit_f(value, descriptor, 0, plus_signs, end, way));
}

void check_f(shared_state& shared, tally& counts, std::uint32_t bits, float value)
{
    std::string plain[max_decimals + 1][2]; // by d: the editor's way, the expansion
    for (int d = 0; d <= max_decimals; ++d) {
        for (bool plus : {false, true}) {
            std::string shortest = f_text(value, d, plus, recio::real_way::shortest);
            std::string general = f_text(value, d, plus, recio::real_way::expansion);
            if (!plus) {
                plain[d][0] = shortest;
                plain[d][1] = general;
            }
            ++counts.f_compared;
            if (std::fabs(static_cast<double>(value)) * std::pow(10.0, d) < 1e7)
                ++counts.f_exact_range;
            if (shortest != general)
                report(shared, counts, bits, label(plus ? "F, d = %d, SP" : "F, d = %d", d),
                       shortest, general);
        }
    }
    // The fields as the program's data record places them.
    for (field f : program_fields) {
        ++counts.fields_compared;
        std::string shortest = placed(plain[f.d][0], f.w);
        std::string general = placed(plain[f.d][1], f.w);
        if (shortest != general)
            report(shared, counts, bits, label("F%d.%d", f.w, f.d), shortest, general);
    }
}

std::string list_text(float value, recio::real_way way)
{
    recio::list_field field = recio::edit_list_real(value, way);
    return std::string(field.begin(), static_cast<std::size_t>(field.count));
}

void check_list(shared_state& shared, tally& counts, std::uint32_t bits, float value)
{
    float magnitude = std::fabs(value);
    if (magnitude == 0.0f || (magnitude >= 1e-5f && magnitude < 1e7f))
        ++counts.list_exact_range;
    std::string shortest = list_text(value, recio::real_way::shortest);
    std::string general = list_text(value, recio::real_way::expansion);
    if (shortest != general)
        report(shared, counts, bits, "list-directed", shortest, general);
}

void check_integer(shared_state& shared, tally& counts, std::uint32_t bits)
{
    auto value = static_cast<std::int32_t>(bits);
    ++counts.integers;
    recio::list_field field = recio::edit_list_integer(value);
    std::string edited(field.begin(), static_cast<std::size_t>(field.count));
    char chars[16];
    std::string expected(chars, std::to_chars(chars, chars + sizeof chars, value).ptr);
    if (edited != expected)
        report(shared, counts, bits, "list-directed integer", edited, expected);
}

void check_expansion(shared_state& shared, tally& counts, std::uint32_t bits, float value)
{
    ++counts.expansions;
    recio::decimal_expansion expansion = recio::expand_real4(value);
    std::string got = std::string(expansion.digits, static_cast<std::size_t>(expansion.count)) +
                      " " + std::to_string(expansion.exponent);
    support::exact_expansion exact = support::expansion_by_text(value);
    std::string want = exact.digits + " " + std::to_string(exact.exponent);
    if (got != want || expansion.negative != (std::signbit(value) && value != 0.0f))
        report(shared, counts, bits, "decimal expansion", got, want);
}

void worker(shared_state& shared)
{
    tally counts;
    for (;;) {
        std::uint64_t first = shared.next.fetch_add(chunk);
        if (first >= patterns)
            break;
        std::uint64_t start = (first + shared.stride - 1) / shared.stride * shared.stride;
        for (std::uint64_t p = start; p < first + chunk; p += shared.stride) {
            auto bits = static_cast<std::uint32_t>(p);
            check_integer(shared, counts, bits);
            float value = std::bit_cast<float>(bits);
            if (!std::isfinite(value))
                continue;
            ++counts.finite;
            check_f(shared, counts, bits, value);
            check_list(shared, counts, bits, value);
            if (shared.expansion)
                check_expansion(shared, counts, bits, value);
        }
    }
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.total.add(counts);
}

} // namespace

int main(int argc, char** argv)
{
    shared_state shared;
    std::uint64_t threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        if (option == "--expansion") {
            shared.expansion = true;
            continue;
        }
        bool known = i + 1 < argc && (option == "--threads" || option == "--stride");
        if (!known ||
            !tools::number_argument(argv[++i], option == "--threads" ? threads : shared.stride)) {
            std::fprintf(stderr, "usage: edit-check [--threads N] [--stride S] [--expansion]\n");
            return 2;
        }
    }
    auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (std::uint64_t t = 0; t < threads; ++t)
        pool.emplace_back(worker, std::ref(shared));
    for (std::thread& thread : pool)
        thread.join();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const tally& total = shared.total;
    auto count = [](std::uint64_t n) { return static_cast<unsigned long long>(n); };
    std::printf("edit-check: %llu finite values (every %llu%s bit pattern of 2^32), %llu threads, "
                "%.1f s\n",
                count(total.finite), count(shared.stride), shared.stride == 1 ? "st" : "th",
                count(threads), seconds);
    std::printf("  F, d = 0 to 4, with and without plus signs: %llu edits compared both ways, "
                "%llu of them with |v| x 10^d below 10^7\n",
                count(total.f_compared), count(total.f_exact_range));
    std::printf("  F4.0, F4.1, F5.1, F5.2 as placed: %llu fields compared\n",
                count(total.fields_compared));
    std::printf("  list-directed: %llu values compared both ways, %llu of them 0 or from 10^-5 "
                "to below 10^7\n",
                count(total.finite), count(total.list_exact_range));
    std::printf("  list-directed integers: %llu compared with std::to_chars\n",
                count(total.integers));
    if (shared.expansion)
        std::printf("  decimal expansions: %llu compared with the exact text\n",
                    count(total.expansions));
    std::printf("  differences: %llu\n", count(total.differences));
    for (const std::string& line : shared.shown)
        std::printf("    %s\n", line.c_str());
    return total.differences == 0 ? 0 : 1;
}
