// edit-check: compares the editors that work straight from a single-precision value
// with the general path through the decimal expansion, for every finite
// single-precision value (or every STRIDE-th bit pattern), in parallel.
//
//   edit-check [--threads N] [--stride S]
//
// F editing (edit_f_direct against expand_real4 and edit_f): for d = 0 to 4, with and
// without plus signs, the characters and their count; and the results file's fields
// F4.0, F4.1, F5.1 and F5.2 as they are placed, right-justified or asterisks.
// List-directed editing: edit_list_real against edit_list_real_expanded; and of every
// bit pattern taken as an integer, edit_list_integer_words against std::to_chars.
// Exit status 0 when every value agrees, 1 when one does not (the first are listed),
// 2 for a bad command line.
#include "recio/text/decimal.hpp"
#include "recio/text/edit.hpp"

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
    std::uint64_t f_compared = 0; // (value, d, plus signs) triples
    std::uint64_t f_direct = 0;   // ... of them edited straight from the value
    std::uint64_t fields_compared = 0;
    std::uint64_t list_direct = 0;
    std::uint64_t integers = 0;
    std::uint64_t integer_words = 0; // ... of them given as words
    std::uint64_t differences = 0;

    void add(const tally& other)
    {
        finite += other.finite;
        f_compared += other.f_compared;
        f_direct += other.f_direct;
        fields_compared += other.fields_compared;
        list_direct += other.list_direct;
        integers += other.integers;
        integer_words += other.integer_words;
        differences += other.differences;
    }
};

struct shared_state {
    std::uint64_t stride = 1;
    std::atomic<std::uint64_t> next{0};
    std::mutex lock;
    std::vector<std::string> shown;
    tally total;
};

// The characters an editor built, or its count in parentheses when it built none.
std::string text(const char* chars, std::int64_t count)
{
    if (count >= 0 && count <= recio::edit_area_size)
        return std::string(chars, static_cast<std::size_t>(count));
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
            const std::string& direct, const std::string& general)
{
    ++counts.differences;
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.shown.size() < shown_differences) {
        char line[256];
        std::snprintf(line, sizeof line, "0x%08x (%.9g) %s: direct \"%s\", general \"%s\"", bits,
                      static_cast<double>(std::bit_cast<float>(bits)), what.c_str(), direct.c_str(),
                      general.c_str());
        shared.shown.emplace_back(line);
    }
}

// The general F characters of `value` for d decimals.
std::string general_f(const recio::decimal_expansion& expansion, int d, bool plus_signs)
{
    char area[recio::edit_area_size];
    recio::decimal_expansion copy = expansion; // edit_f rounds it in place
    return text(area, recio::edit_f(copy, 0, d, plus_signs, area));
}

void check_f(shared_state& shared, tally& counts, std::uint32_t bits, float value)
{
    recio::decimal_expansion expansion = recio::expand_real4(value);
    char area[recio::edit_area_size];
    std::string plain[max_decimals + 1];
    for (int d = 0; d <= max_decimals; ++d) {
        for (bool plus : {false, true}) {
            std::string general = general_f(expansion, d, plus);
            if (!plus)
                plain[d] = general;
            ++counts.f_compared;
            std::optional<recio::edit_count> n = recio::edit_f_direct(value, d, plus, area);
            if (!n)
                continue;
            ++counts.f_direct;
            std::string direct = text(area, *n);
            if (!plus)
                plain[d] = direct;
            if (direct != general)
                report(shared, counts, bits, label(plus ? "F, d = %d, SP" : "F, d = %d", d), direct,
                       general);
        }
    }
    // The fields as the program's data record places them, each from the general path
    // and from what the formatted editor uses (direct where it applies).
    for (field f : program_fields) {
        ++counts.fields_compared;
        std::string general = placed(general_f(expansion, f.d, false), f.w);
        std::string used = placed(plain[f.d], f.w);
        if (used != general)
            report(shared, counts, bits, label("F%d.%d", f.w, f.d), used, general);
    }
}

void check_list(shared_state& shared, tally& counts, std::uint32_t bits, float value)
{
    char direct_area[32];
    char general_area[32];
    int direct_count = recio::edit_list_real(value, direct_area);
    int general_count = recio::edit_list_real_expanded(value, general_area);
    char probe[32];
    if (recio::edit_list_real_direct(value, probe))
        ++counts.list_direct;
    std::string direct = text(direct_area, direct_count);
    std::string general = text(general_area, general_count);
    if (direct != general)
        report(shared, counts, bits, "list-directed", direct, general);
}

// The words' characters, or "-" when they are nothing.
std::string words_text(const recio::number_words& words)
{
    if (words.count == 0)
        return "-";
    char chars[16];
    std::memcpy(chars, &words.low, 8);
    std::memcpy(chars + 8, &words.high, 8);
    return std::string(chars, static_cast<std::size_t>(words.count));
}

void check_integer(shared_state& shared, tally& counts, std::uint32_t bits)
{
    auto value = static_cast<std::int32_t>(bits);
    ++counts.integers;
    recio::number_words words = recio::edit_list_integer_words(value);
    if (words.count == 0)
        return;
    ++counts.integer_words;
    char chars[16];
    std::string general(chars, std::to_chars(chars, chars + sizeof chars, value).ptr);
    std::string direct = words_text(words);
    if (direct != general)
        report(shared, counts, bits, "list-directed integer", direct, general);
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
        }
    }
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.total.add(counts);
}

bool number_argument(const char* text, std::uint64_t& value)
{
    char* end = nullptr;
    unsigned long long parsed = std::strtoull(text, &end, 10);
    if (!end || *end != '\0' || parsed == 0)
        return false;
    value = parsed;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    shared_state shared;
    std::uint64_t threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        bool known = i + 1 < argc && (option == "--threads" || option == "--stride");
        if (!known ||
            !number_argument(argv[++i], option == "--threads" ? threads : shared.stride)) {
            std::fprintf(stderr, "usage: edit-check [--threads N] [--stride S]\n");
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
    std::printf("edit-check: %llu finite values (every %llu%s bit pattern of 2^32), %llu threads, "
                "%.1f s\n",
                static_cast<unsigned long long>(total.finite),
                static_cast<unsigned long long>(shared.stride), shared.stride == 1 ? "st" : "th",
                static_cast<unsigned long long>(threads), seconds);
    std::printf("  F, d = 0 to 4, with and without plus signs: %llu edits compared, %llu of them "
                "straight from the value\n",
                static_cast<unsigned long long>(total.f_compared),
                static_cast<unsigned long long>(total.f_direct));
    std::printf("  F4.0, F4.1, F5.1, F5.2 as placed: %llu fields compared\n",
                static_cast<unsigned long long>(total.fields_compared));
    std::printf("  list-directed: %llu values compared, %llu of them straight from the value\n",
                static_cast<unsigned long long>(total.finite),
                static_cast<unsigned long long>(total.list_direct));
    std::printf("  list-directed integers: %llu compared with std::to_chars, %llu of them given as "
                "words\n",
                static_cast<unsigned long long>(total.integers),
                static_cast<unsigned long long>(total.integer_words));
    std::printf("  differences: %llu\n", static_cast<unsigned long long>(total.differences));
    for (const std::string& line : shared.shown)
        std::printf("    %s\n", line.c_str());
    return total.differences == 0 ? 0 : 1;
}
