// The public sample files read whole as they stand. They are not part of the
// repository: the test is skipped, saying so, where they are absent.
#include "weather/reading.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

namespace {

struct sample {
    const char* file;
    weather::file_format format;
    double latitude, longitude, utc_offset;
    std::size_t records;
    int interval;
};

TEST(WeatherSamples, RealFilesReadWhole)
{
    const std::filesystem::path directory = WEATHER_SAMPLES;
    if (!std::filesystem::exists(directory / "tmy3-703165.csv"))
        GTEST_SKIP() << "the sample weather files are not in " << directory
                     << " (configure with -DSOLAR_ANGLES_WEATHER_SAMPLES=DIR)";
    const sample samples[] = {
        {"pvgis-45.000N-8.000E.epw", weather::file_format::epw, 45, 8, 1, 8760, 60},
        {"tmy3-703165.csv", weather::file_format::tmy3, 55.317, -160.517, -9, 8760, 60},
        {"nsrdb-psm4-401182-2023.csv", weather::file_format::nsrdb, 40.53, -108.54, -7, 17520, 30},
    };
    for (const sample& s : samples) {
        SCOPED_TRACE(s.file);
        std::string path = (directory / s.file).string();
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_TRUE(file);
        weather::descriptor_source in(fileno(file));
        weather_test::whole_file whole = weather_test::read_whole(in, path);
        std::fclose(file);
        EXPECT_EQ(whole.format, s.format);
        EXPECT_EQ(whole.site.latitude, s.latitude);
        EXPECT_EQ(whole.site.longitude, s.longitude);
        EXPECT_EQ(whole.site.utc_offset, s.utc_offset);
        ASSERT_EQ(whole.records.size(), s.records);
        // A whole year: every day of a 365-day calendar, each with its share of records.
        std::set<int> days;
        std::size_t with_all = 0;
        for (const weather::record& r : whole.records) {
            EXPECT_EQ(r.interval_minutes, s.interval);
            days.insert(r.month * 100 + r.day);
            with_all += r.ghi && r.dni && r.dhi && r.temp_air && r.pressure;
        }
        EXPECT_EQ(days.size(), 365u);
        EXPECT_EQ(with_all, s.records);
        const weather::record& last = whole.records.back();
        EXPECT_EQ(last.month * 100 + last.day, 1231);
    }
}

} // namespace
