// float-text-check: holds table::float_text to std::to_chars for every finite float (or
// every STRIDE-th bit pattern), in parallel, byte for byte.
//
//   float-text-check [--threads N] [--stride S]
//
// Exit status 0 when every value agrees, 1 when one does not (the first are listed), 2
// for a bad command line.
#include "../number_argument.hpp"
#include "table/values/float_text.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Held in 64 bits because 2^32, the exclusive end of the bit patterns, does not fit in 32.
constexpr std::uint64_t patterns = std::uint64_t{1} << 32;
// Divides 2^32 evenly into 4096 chunks, so the last one ends exactly at the last pattern and no
// value of p is cut when narrowed to 32 bits.
constexpr std::uint64_t chunk = std::uint64_t{1} << 20;
constexpr std::size_t shown_differences = 20;

struct shared_state {
    std::uint64_t stride = 1;
    // First pattern of the next unclaimed chunk; the atomic add gives each chunk to one worker
    // without taking the lock.
    std::atomic<std::uint64_t> next{0};
    std::mutex lock;
    std::vector<std::string> shown;
    std::uint64_t finite = 0;
    std::uint64_t differences = 0;
};

// Keeps the text of the first differences to arrive, which with several threads need not be those
// with the lowest bits. The caller does the counting, so differences past the limit still reach
// the total.
void report(shared_state& shared, std::uint32_t bits, std::string_view got, std::string_view want)
{
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.shown.size() < shown_differences) {
        char line[128];
        std::snprintf(line, sizeof line, "0x%08x: float_text \"%.*s\", to_chars \"%.*s\"", bits,
                      static_cast<int>(got.size()), got.data(), static_cast<int>(want.size()),
                      want.data());
        shared.shown.emplace_back(line);
    }
}

void worker(shared_state& shared)
{
    std::uint64_t finite = 0;
    std::uint64_t differences = 0;
    for (;;) {
        std::uint64_t first = shared.next.fetch_add(chunk);
        if (first >= patterns)
            break;
        // Rounds up to a multiple of the stride, so the patterns visited do not depend on how
        // chunks fall to threads. With stride 3 the chunk at 1048576 starts at 1048578. A stride
        // above the chunk size leaves some chunks with nothing to visit.
        std::uint64_t start = (first + shared.stride - 1) / shared.stride * shared.stride;
        for (std::uint64_t p = start; p < first + chunk; p += shared.stride) {
            auto bits = static_cast<std::uint32_t>(p);
            float value = std::bit_cast<float>(bits);
            if (!std::isfinite(value))
                continue;
            ++finite;
            char got[table::float_text_max];
            char want[64];
            // The length comes from the returned end pointer, since the text is not read as a
            // null-terminated string.
            std::string_view mine(got,
                                  static_cast<std::size_t>(table::float_text(value, got) - got));
            std::string_view theirs(want,
                                    static_cast<std::size_t>(
                                        std::to_chars(want, want + sizeof want, value).ptr - want));
            if (mine != theirs) {
                ++differences;
                report(shared, bits, mine, theirs);
            }
        }
    }
    // Counts are kept per worker and added once here, so the lock is not taken for every value.
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.finite += finite;
    shared.differences += differences;
}

} // namespace

int main(int argc, char** argv)
{
    shared_state shared;
    // hardware_concurrency may return 0 when the count is unknown; at least one worker is needed.
    std::uint64_t threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        bool known = i + 1 < argc && (option == "--threads" || option == "--stride");
        // The short circuit keeps ++i from running unless a following argument exists. The
        // conditional yields a reference, so the number is stored straight into threads or the
        // stride.
        if (!known ||
            !tools::number_argument(argv[++i], option == "--threads" ? threads : shared.stride)) {
            std::fprintf(stderr, "usage: float-text-check [--threads N] [--stride S]\n");
            return 2;
        }
    }
    auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (std::uint64_t t = 0; t < threads; ++t)
        pool.emplace_back(worker, std::ref(shared));
    // After the joins no worker is left, so the totals below are read without the lock.
    for (std::thread& thread : pool)
        thread.join();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    auto count = [](std::uint64_t n) { return static_cast<unsigned long long>(n); };
    std::printf("float-text-check: %llu finite values (every %llu%s bit pattern of 2^32), %llu "
                "threads, %.1f s\n",
                count(shared.finite), count(shared.stride), shared.stride == 1 ? "st" : "th",
                count(threads), seconds);
    std::printf("  differences from std::to_chars: %llu\n", count(shared.differences));
    for (const std::string& line : shared.shown)
        std::printf("    %s\n", line.c_str());
    return shared.differences == 0 ? 0 : 1;
}
