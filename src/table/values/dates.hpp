// Calendar dates of the proleptic Gregorian calendar (years 0000 to 9999), as
// YYYY-MM-DD, and the day of the year they fall on (leap years counted).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace table {

struct civil_date {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to the month's length
};

bool is_leap_year(int year);
int days_in_month(int year, int month);

// "YYYY-MM-DD" with exactly those digits, naming a day that exists; nullopt otherwise.
std::optional<civil_date> parse_date(std::string_view text);

// Why `text` is not a date ("'2026-02-29' is not a date: 2026 has no February 29").
std::string date_fault(std::string_view text);

// 1 for January 1; 366 for December 31 of a leap year.
int day_of_year(const civil_date& date);

// Days from 1970-01-01 (negative before it), and back.
std::int64_t serial_of(const civil_date& date);
civil_date date_of(std::int64_t serial);

// Writes the 10 characters YYYY-MM-DD at `out`.
void put_date(char* out, const civil_date& date);

} // namespace table
