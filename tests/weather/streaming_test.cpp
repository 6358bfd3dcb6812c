// Records stream: a pipe reads like a file, and a year of one-minute records reads in
// the memory of a few (no allocation grows with the count of records).
#include "weather/reading.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<std::size_t> allocations{0};

} // namespace

// Every allocation of this test program is counted.
// (They pair with malloc and free, which g++ cannot see through once they are inlined.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// The file's records read through a pipe, as from standard input.
TEST(WeatherStreaming, PipeReadsAsTheFileDoes)
{
    std::string text = weather_test::fixture("sand-point-two-days.csv");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Written in small pieces, so that lines arrive split across reads.
    std::thread writer([&] {
        for (std::size_t at = 0; at < text.size(); at += 77)
            (void)!::write(ends[1], text.data() + at, std::min<std::size_t>(77, text.size() - at));
        ::close(ends[1]);
    });
    weather::descriptor_source in(ends[0]);
    weather_test::whole_file piped = weather_test::read_whole(in, "-");
    writer.join();
    ::close(ends[0]);
    weather_test::whole_file whole = weather_test::read_text(text);
    ASSERT_EQ(piped.records.size(), whole.records.size());
    for (std::size_t i = 0; i < whole.records.size(); ++i) {
        EXPECT_EQ(piped.records[i].hour, whole.records[i].hour);
        EXPECT_EQ(piped.records[i].ghi, whole.records[i].ghi);
    }
}

// An NSRDB-like file of `minutes` one-minute records from January 1.
std::string one_minute_file(const std::filesystem::path& path, long minutes)
{
    std::ofstream out(path);
    out << "Source,Latitude,Longitude,Time Zone\nNSRDB,52.37,4.9,0\n"
           "Year,Month,Day,Hour,Minute,GHI,DNI,DHI,Temperature,,\n";
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    long written = 0;
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= days[month - 1]; ++day)
            for (int minute = 0; minute < 1440; ++minute) {
                if (written++ == minutes)
                    return path.string();
                out << "2023," << month << ',' << day << ',' << minute / 60 << ',' << minute % 60
                    << ',' << minute % 700 << ",1.5,2,-3.25,,\n";
            }
    return path.string();
}

struct counted_read {
    long records = 0;
    std::size_t allocations = 0; // after the first record
};

counted_read read_counting(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot open " + path);
    weather::descriptor_source in(fileno(file));
    weather::reader reader = weather::open(in, path);
    weather::record r;
    counted_read counted;
    if (reader.next(r))
        ++counted.records;
    std::size_t before = allocations;
    while (reader.next(r))
        ++counted.records;
    counted.allocations = allocations - before;
    std::fclose(file);
    return counted;
}

TEST(WeatherStreaming, OneMinuteYearReadsInFlatMemory)
{
    std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("weather-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    counted_read year = read_counting(one_minute_file(directory / "year.csv", 525600));
    std::filesystem::remove_all(directory);
    EXPECT_EQ(year.records, 525600);
    EXPECT_EQ(year.allocations, 0u);
}

} // namespace
