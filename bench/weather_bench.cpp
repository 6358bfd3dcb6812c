// The weather-file readers on a year of hourly records in each format, made here in
// memory (each record a real file's line with its date, time and irradiance changed):
//
//   weather_bench [Google Benchmark options]   time a year's reading, per record
//   weather_bench --year FORMAT                print that year (epw, tmy3, tmy2, nsrdb)
//   weather_bench --read FILE                  read a file once, print its record count
//
// run-weather-bench counts the instructions of --read under callgrind.
#include "weather/reader.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace {

// Builds a year of weather records as text and feeds it to the readers under test. A format name
// selects one generator, which supplies its header and a line formatter to a shared loop over 365
// days of 24 hours, so each format yields 8760 records with irradiance from one formula. That text
// is either printed or parsed repeatedly by the benchmarks, and the same reading loop also serves
// a file given on the command line. Everything is computed from day and hour, with no random
// input, so repeated runs see identical bytes.
constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A sunny hour's irradiance, in whole W/m² and hundredths, to give the numbers the
// digits real files have.
struct hour_values {
    // The order matters: values_of fills these by position, in braces.
    int ghi, dni, dhi;
};

// `day` counts from 0 and `hour` is the number written in the record. Hours 7 to 18 are lit, so
// both hour 0 and hour 24 fall in the night.
hour_values values_of(int day, int hour)
{
    if (hour < 7 || hour > 18)
        return {0, 0, 0};
    // Varies the peak by day within 300 to 799, keeping it at three digits.
    int peak = 300 + (day * 37) % 500;
    // Climbs from 1 at hour 7 to 6 at hour 12, stays 6 at hour 13 and falls back to 1 at hour 18.
    int h = hour < 13 ? hour - 6 : 19 - hour;
    // Integer arithmetic throughout. Day 0, hour 12 has peak 300 and h 6: GHI 1800 / 7 = 257, DNI
    // 23400 / 7 = 3342, modulo 900 = 642, and DHI 40 + 12 = 52. The remainders keep DNI below 900
    // and DHI below 190, which the fixed-width TMY2 fields rely on.
    return {peak * h / 7, (peak * h * 13 / 7) % 900, 40 + (day + hour) % 150};
}

// A year of hourly lines after `text`, the header: `line(month, day, hour, values)` for
// each hour from `first_hour` to `first_hour` + 23 of every day of a year of 365.
template <class Line> std::string year_of_lines(std::string text, int first_hour, Line line)
{
    // Runs on across months, so 1 February is day 31; restarting it monthly would repeat the same
    // values.
    int day_of_year = 0;
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= month_days[month - 1]; ++day, ++day_of_year)
            for (int hour = first_hour; hour < first_hour + 24; ++hour)
                text += line(month, day, hour, values_of(day_of_year, hour));
    return text;
}

std::string epw_year()
{
    std::string text = "LOCATION,Torino,-,ITA,ECMWF/ERA,160590,45.000000,8.000000,1,250\n"
                       "DESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
                       "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,made by weather_bench\n"
                       "COMMENTS 2,\nDATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n";
    // Hours run from 1 to 24 here, as in both TMY formats; only NSRDB starts at 0.
    return year_of_lines(
        std::move(text), 1, [](int month, int day, int hour, const hour_values& v) {
            char line[512];
            // The DNI decimals come from the hour: hour 12 gives 84, hour 15 gives 105 % 100 = 5,
            // which %02d writes as .05. The buffer must hold the whole line, since snprintf would
            // cut off the final newline and join two records.
            std::snprintf(line, sizeof line,
                          "2018,%d,%d,%d,0,B8B8E8B8?1A1A1A1?0?0?0?0B8B8?0?0?0?0?0?0?0?0,7.78,"
                          "1.83,66.05,99010.00,9999,9999,267.25,%d.00,%d.%02d,%d.00,999999,"
                          "999999,999999,9999,156,0.6,99,99,9999,99999,9,999999999,999,0.999,"
                          "999,99,0.2,999,99\n",
                          month, day, hour, v.ghi, v.dni, (hour * 7) % 100, v.dhi);
            return std::string(line);
        });
}

std::string tmy3_year()
{
    std::string text =
        "703165,\"SAND POINT\",AK,-9.0,55.317,-160.517,7\n"
        "Date (MM/DD/YYYY),Time (HH:MM),ETR (W/m^2),ETRN (W/m^2),GHI (W/m^2),GHI source,GHI "
        "uncert (%),DNI (W/m^2),DNI source,DNI uncert (%),DHI (W/m^2),DHI source,DHI uncert "
        "(%),GH illum (lx),GH illum source,Global illum uncert (%),DN illum (lx),DN illum "
        "source,DN illum uncert (%),DH illum (lx),DH illum source,DH illum uncert (%),Zenith "
        "lum (cd/m^2),Zenith lum source,Zenith lum uncert (%),TotCld (tenths),TotCld "
        "source,TotCld uncert (code),OpqCld (tenths),OpqCld source,OpqCld uncert "
        "(code),Dry-bulb (C),Dry-bulb source,Dry-bulb uncert (code),Dew-point (C),Dew-point "
        "source,Dew-point uncert (code),RHum (%),RHum source,RHum uncert (code),Pressure "
        "(mbar),Pressure source,Pressure uncert (code),Wdir (degrees),Wdir source,Wdir uncert "
        "(code),Wspd (m/s),Wspd source,Wspd uncert (code),Hvis (m),Hvis source,Hvis uncert "
        "(code),CeilHgt (m),CeilHgt source,CeilHgt uncert (code),Pwat (cm),Pwat source,Pwat "
        "uncert (code),AOD (unitless),AOD source,AOD uncert (code),Alb (unitless),Alb "
        "source,Alb uncert (code),Lprecip depth (mm),Lprecip quantity (hr),Lprecip "
        "source,Lprecip uncert (code)\n";
    return year_of_lines(
        std::move(text), 1, [](int month, int day, int hour, const hour_values& v) {
            char line[512];
            // Hour 24 is written as 24:00 on the same date, not as 00:00 on the next.
            std::snprintf(line, sizeof line,
                          "%02d/%02d/1997,%02d:00,60,1260,%d,1,28,%d,1,31,%d,1,28,6,1,28,0,1,"
                          "31,6,1,28,20,1,50,10,E,9,10,E,9,3.5,E,9,2.7,E,9,94,A,7,1012,E,9,"
                          "210,E,9,3.0,E,9,-9900,?,0,0,E,9,1.0,E,8,0.067,F,8,0.240,F,8,-9900,"
                          "-9900,?,0\n",
                          month, day, hour, v.ghi, v.dni, v.dhi);
            return std::string(line);
        });
}

std::string tmy2_year()
{
    std::string text = " 25624 SAND POINT             AK  -9 N 55 19 W 160 31     7\n";
    return year_of_lines(
        std::move(text), 1, [](int month, int day, int hour, const hour_values& v) {
            char line[160];
            // Position alone separates these fields. Each %4d pads its value to four columns,
            // putting GHI in columns 18 to 21, and each %Ns with an empty string writes N blanks.
            // A value of five digits would shift everything after it.
            std::snprintf(
                line, sizeof line,
                " 97%02d%02d%02d  601260%4dA7%4dA7%4dA7%32s  35A7%11s1012A7%5s 30A7%42s\n", month,
                day, hour, v.ghi, v.dni, v.dhi, "", "", "", "");
            return std::string(line);
        });
}

std::string nsrdb_year()
{
    std::string text = "Source,Location ID,City,State,Country,Latitude,Longitude,Time Zone,"
                       "Elevation,Local Time Zone,Version\n"
                       "NSRDB,401182,-,-,-,40.53,-108.54,-7,2168,-7,4.0.1\n"
                       "Year,Month,Day,Hour,Minute,Temperature,Alpha,AOD,Asymmetry,Clearsky DHI,"
                       "Clearsky DNI,Clearsky GHI,Cloud Fill Flag,Cloud Type,Dew Point,DHI,DNI,"
                       "Fill Flag,GHI,Ozone,Relative Humidity,Solar Zenith Angle,SSA,Surface "
                       "Albedo,Pressure,Precipitable Water,Wind Direction,Wind Speed\n";
    return year_of_lines(
        std::move(text), 0, [](int month, int day, int hour, const hour_values& v) {
            char line[512];
            // The arguments follow the header's column order, DHI, DNI, then GHI after the fill
            // flag, unlike the other three formats.
            std::snprintf(line, sizeof line,
                          "2023,%d,%d,%d,0,2.7,1.26,0.02,0.63,59,939,467,0,7,0.8,%d,%d,0,%d,"
                          "0.28800000000000003,87.08,64.24,0.9500000000000001,0.65,778,1,186,"
                          "3.7\n",
                          month, day, hour, v.dhi, v.dni, v.ghi);
            return std::string(line);
        });
}

std::string year_of(std::string_view format)
{
    if (format == "epw")
        return epw_year();
    if (format == "tmy3")
        return tmy3_year();
    if (format == "tmy2")
        return tmy2_year();
    if (format == "nsrdb")
        return nsrdb_year();
    // An empty text marks an unknown format; main tests for it.
    return {};
}

// Reads every record; their GHI sum keeps the reading from being optimized away.
double read_all(weather::byte_source& in, std::size_t& records)
{
    weather::reader file = weather::open(in, "year");
    weather::record r;
    double sum = 0;
    records = 0;
    while (file.next(r)) {
        // A record without a GHI adds nothing to the sum but still counts.
        sum += r.ghi.value_or(0);
        ++records;
    }
    return sum;
}

void BM_ReadYear(benchmark::State& state, const char* format)
{
    // Built before the timed loop, so generating the text is not measured.
    std::string text = year_of(format);
    std::size_t records = 0;
    for (auto _ : state) {
        // Each iteration gets its own source, so every pass starts at the header.
        weather::text_source in(text);
        benchmark::DoNotOptimize(read_all(in, records));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
    // kIsRate divides the records by the elapsed seconds and kInvert turns that into seconds per
    // record: 8760 records in 0.876 ms give 1e-7, shown on the console as 100n.
    state.counters["ns/record"] =
        benchmark::Counter(static_cast<double>(state.iterations() * records),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The second argument only names the case, as BM_ReadYear/epw; the third is the format passed to
// year_of.
BENCHMARK_CAPTURE(BM_ReadYear, epw, "epw")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadYear, tmy3, "tmy3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadYear, tmy2, "tmy2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadYear, nsrdb, "nsrdb")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Both modes are handled before Google Benchmark sees the arguments; any other command line
    // falls through to it.
    if (argc == 3 && std::strcmp(argv[1], "--year") == 0) {
        std::string text = year_of(argv[2]);
        if (text.empty()) {
            std::fprintf(stderr, "weather_bench: no format %s (epw, tmy3, tmy2, nsrdb)\n", argv[2]);
            return 2;
        }
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0) {
        int fd = ::open(argv[2], O_RDONLY);
        if (fd < 0) {
            std::perror(argv[2]);
            return 2;
        }
        weather::descriptor_source in(fd);
        std::size_t records = 0;
        // A read_error from opening or from a later record ends here, before any count is printed.
        try {
            double sum = read_all(in, records);
            // 17 significant digits identify a double exactly, so sums from two runs can be
            // compared as text.
            std::printf("%zu records, GHI %.17g\n", records, sum);
        } catch (const weather::read_error& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 2;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
