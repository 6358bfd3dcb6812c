/*
 * Checks and explains dates typed as text, and turns dates into day numbers and back. Both
 * parse_date and date_fault split the text with fields_of, where -1 marks a part that could not be
 * read, and test the month before they ask for its length. serial_of and date_of are inverses that
 * share the year starting in March and the offset 719468, so a change to one needs the same change
 * in the other.
 */
#include "table/values/dates.hpp"

#include "table/values/digits.hpp"
#include "table/values/number.hpp"

namespace table {

namespace {

struct date_fields {
    int year = -1;
    int month = -1;
    int day = -1;
};

date_fields fields_of(std::string_view text)
{
    // The length is tested first, so positions 4 and 7 exist when they are read.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return {};
    return {digits_at(text, 0, 4), digits_at(text, 5, 2), digits_at(text, 8, 2)};
}

const char* const month_names[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

} // namespace

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month)
{
    constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` must be 1 to 12, as it indexes the table unchecked.
    return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

std::optional<civil_date> parse_date(std::string_view text)
{
    date_fields f = fields_of(text);
    if (f.year < 0 || f.month < 1 || f.month > 12 || f.day < 1 ||
        f.day > days_in_month(f.year, f.month))
        return std::nullopt;
    return civil_date{f.year, f.month, f.day};
}

std::string date_fault(std::string_view text)
{
    date_fields f = fields_of(text);
    std::string start = quoted(text) + " is not a date";
    // A -1 means the form is wrong; a month of zero, as in 2026-00-10, goes on to the next test.
    if (f.year < 0 || f.month < 0 || f.day < 0)
        return start + " (YYYY-MM-DD)";
    if (f.month < 1 || f.month > 12)
        return start + ": there is no month " + std::to_string(f.month);
    if (f.day < 1 || f.day > days_in_month(f.year, f.month))
        return start + ": " + std::string(month_names[f.month - 1]) + " " + std::to_string(f.year) +
               " has " + std::to_string(days_in_month(f.year, f.month)) + " days";
    return start;
}

int day_of_year(const civil_date& date)
{
    int day = date.day;
    for (int month = 1; month < date.month; ++month)
        day += days_in_month(date.year, month);
    return day;
}

// Howard Hinnant's days-from-civil: years counted from March, so that the leap day
// ends a year, and 400-year eras of 146,097 days.
std::int64_t serial_of(const civil_date& date)
{
    // January and February belong to the year before: 1970-01-01 gives year 1969, era 4,
    // year_of_era 369, month 10 and day_of_era_year 306, so day_of_era is 135080 and the result 0.
    std::int64_t year = date.year - (date.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so a negative year is shifted first to round down: -1 gives
    // era -1 and year_of_era 399.
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t year_of_era = year - era * 400;
    std::int64_t month = date.month > 2 ? date.month - 3 : date.month + 9;
    std::int64_t day_of_era_year = (153 * month + 2) / 5 + date.day - 1;
    std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_era_year;
    return era * 146097 + day_of_era - 719468;
}

civil_date date_of(std::int64_t serial)
{
    serial += 719468;
    std::int64_t era = (serial >= 0 ? serial : serial - 146096) / 146097;
    std::int64_t day_of_era = serial - era * 146097;
    // Takes the leap days out so that 365 divides evenly enough: day_of_era 135080 gives 134991 /
    // 365 = 369.
    std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year_march =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t month_march = (5 * day_of_year_march + 2) / 153;
    int day = static_cast<int>(day_of_year_march - (153 * month_march + 2) / 5 + 1);
    int month = static_cast<int>(month_march < 10 ? month_march + 3 : month_march - 9);
    int year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

// No terminating null follows the ten characters.
void put_date(char* out, const civil_date& date)
{
    put_fixed_digits(out, static_cast<std::uint32_t>(date.year), 4);
    out[4] = '-';
    put_fixed_digits(out + 5, static_cast<std::uint32_t>(date.month), 2);
    out[7] = '-';
    put_fixed_digits(out + 8, static_cast<std::uint32_t>(date.day), 2);
}

} // namespace table
