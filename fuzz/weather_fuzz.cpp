// The weather-file readers on random bytes: every input either reads to its end or
// stops with one read_error saying "FILE:LINE: expected ...", and every record read has
// a label on the calendar, an interval that divides the hour and no value that is not
// finite.
#include "weather/reader.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void violation(const std::string& what)
{
    std::fprintf(stderr, "weather_fuzz: %s\n", what.c_str());
    std::abort();
}

void check_value(const std::optional<double>& value, const char* name)
{
    if (value && !std::isfinite(*value))
        violation(std::string(name) + " is not finite");
}

void check(const weather::record& r)
{
    if (r.month < 1 || r.month > 12 || r.day < 1 || r.day > 31)
        violation("a date off the calendar");
    if (r.hour < 0 || r.hour > 24 || r.minute < 0 || r.minute > 59 ||
        (r.hour == 24 && r.minute != 0))
        violation("a time off the clock");
    if (r.interval_minutes < 1 || r.interval_minutes > 60 || 60 % r.interval_minutes != 0)
        violation("an interval that does not divide the hour");
    check_value(r.ghi, "GHI");
    check_value(r.dni, "DNI");
    check_value(r.dhi, "DHI");
    check_value(r.albedo, "the albedo");
    check_value(r.temp_air, "the dry bulb");
    check_value(r.pressure, "the pressure");
}

// "input:LINE: expected ..." with LINE a number from 1.
void check_message(std::string_view text)
{
    constexpr std::string_view file = "input:";
    if (text.substr(0, file.size()) != file)
        violation("an error without the file's name: " + std::string(text));
    text.remove_prefix(file.size());
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0 || text[0] == '0' || text.substr(digits, 11) != ": expected ")
        violation("an error without LINE: expected: " + std::string(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    weather::text_source source(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        weather::reader file = weather::open(source, "input");
        const weather::site& site = file.site();
        if ((site.latitude && std::fabs(*site.latitude) > 90) ||
            (site.longitude && std::fabs(*site.longitude) > 180))
            violation("a site off the globe");
        weather::record r;
        while (file.next(r))
            check(r);
    } catch (const weather::read_error& error) {
        check_message(error.what());
    }
    return 0;
}
