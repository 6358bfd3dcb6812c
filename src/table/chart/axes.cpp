/*
 * Chooses where a chart axis puts its ticks and what they say, for plain values, angles, hours,
 * days of the year and dates. The range functions settle a low, a high and a step; value_ticks
 * then turns such a range into labelled ticks, while the hour and date functions find their own
 * step from the span. Steps come from ascending lists, so the first that fits is the finest
 * allowed. Dates are day serials whose fraction is the time of day. Divisions are nudged by a
 * small slack before rounding, so a tick at the edge of the axis is not lost to floating-point
 * error.
 */
#include "table/chart/axes.hpp"

#include "table/chart/svg_document.hpp"
#include "table/values/dates.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

namespace table::chart {

namespace {

// A step a little below a whole number of steps still counts as that number.
constexpr double slack = 1e-9;

// The smallest of `steps` that divides `span` into at most `most` intervals.
double step_for(double span, std::span<const double> steps, double most)
{
    for (double step : steps)
        if (span / step <= most + slack)
            return step;
    // No step was coarse enough: the last one is used, and the intervals may then exceed `most`.
    return steps.back();
}

// Round steps: 1, 2, (2.5,) and 5 times the powers of ten from 0.001 to 1e6.
std::vector<double> steps_of(round_steps kind)
{
    std::vector<double> steps;
    for (double power = 0.001; power <= 1e6; power *= 10)
        for (double factor : {1.0, 2.0, 2.5, 5.0})
            if (factor != 2.5 || kind == round_steps::with_quarters)
                steps.push_back(factor * power);
    return steps;
}

// The ticks at the multiples of `step` from `low` to `high`, labelled by `label`.
template <typename Label> axis_ticks multiples(double low, double high, double step, Label label)
{
    axis_ticks axis;
    // With 0.3 / 0.1 = 2.9999999999999996, a plain floor below would give 2 and drop the tick at
    // 0.3; the slack makes it 3.
    auto first = static_cast<std::int64_t>(std::ceil(low / step - slack));
    auto last = static_cast<std::int64_t>(std::floor(high / step + slack));
    for (std::int64_t i = first; i <= last; ++i) {
        // Multiplied from the index rather than summed step by step, so rounding errors don't
        // build up along the axis.
        double value = static_cast<double>(i) * step + 0.0;
        axis.ticks.push_back({value, label(value)});
    }
    return axis;
}

// A label for the stretch from `from` to `to`, at the middle of its part within the
// axis; none when that part is empty.
void add_band(std::vector<tick>& bands, double from, double to, double low, double high,
              std::string label)
{
    double left = std::max(from, low);
    double right = std::min(to, high);
    if (right > left)
        bands.push_back({(left + right) / 2, std::move(label)});
}

std::string date_label(const civil_date& date) { return day_and_month(date.day, date.month); }

std::int64_t floor_day(double serial) { return static_cast<std::int64_t>(std::floor(serial)); }

axis_ticks hours_of_dates(double low, double high)
{
    static constexpr double steps[] = {1, 2, 3, 6, 12, 24};
    // Chosen in hours, then turned into days, the axis's unit: 1.5 days are 36 hours, which takes
    // a 3 hour step, 0.125 of a day.
    double step = step_for((high - low) * 24, steps, 12) / 24;
    return multiples(low, high, step, [](double value) {
        std::int64_t day = floor_day(value + slack);
        auto minutes = static_cast<int>(std::lround((value - static_cast<double>(day)) * 1440));
        // Midnight shows the date instead of 00:00. A value that rounds up to 1440 minutes belongs
        // to the next day's midnight.
        if (minutes == 0 || minutes == 1440)
            return date_label(date_of(minutes == 0 ? day : day + 1));
        return two_digits(minutes / 60) + ":" + two_digits(minutes % 60);
    });
}

axis_ticks days_of_dates(double low, double high)
{
    static constexpr double steps[] = {1, 2, 7, 14};
    double step = step_for(high - low, steps, 12);
    axis_ticks axis;
    // Ticks count from the first whole day in the range, not from multiples of the step, so a 7
    // day step keeps to the weekday it starts on.
    for (double value = std::ceil(low - slack); value <= high + slack; value += step)
        axis.ticks.push_back({value, date_label(date_of(floor_day(value + slack)))});
    return axis;
}

axis_ticks months_of_dates(double low, double high)
{
    axis_ticks axis;
    civil_date month = date_of(floor_day(low));
    // Starting from the 1st may put the first month's start before `low`: its tick is then left
    // out, but its band is still added, clipped to the axis.
    month.day = 1;
    for (;;) {
        double start = static_cast<double>(serial_of(month));
        if (start > high + slack)
            break;
        civil_date next = month;
        next.month = month.month % 12 + 1;
        next.year = month.year + (month.month == 12 ? 1 : 0);
        double end = static_cast<double>(serial_of(next));
        // Over more than a year the grid lines mark the years.
        if (start >= low - slack)
            axis.ticks.push_back({start, "", month.month != 1 && high - low > 400});
        add_band(axis.bands, start, end, low, high, month_name(month.month));
        // A year's band is added once, at its January or, for the year the axis opens in, at the
        // first month visited.
        if (month.month == 1 || start <= low) {
            civil_date year_end{month.year + 1, 1, 1};
            add_band(axis.outer_bands, start, static_cast<double>(serial_of(year_end)), low, high,
                     std::to_string(month.year));
        }
        month = next;
    }
    return axis;
}

axis_ticks years_of_dates(double low, double high)
{
    static constexpr double steps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
    int first = date_of(floor_day(low)).year;
    int last = date_of(floor_day(high)).year;
    double step = step_for(last - first + 1, steps, 12);
    axis_ticks axis;
    auto whole = static_cast<int>(step);
    // Rounds the first year up to a multiple of the step: 2021 with step 5 gives 2025 / 5 * 5 =
    // 2025. Running to last + 1 admits a 1 January that `high` misses by less than the slack.
    for (int year = (first + whole - 1) / whole * whole; year <= last + 1; year += whole) {
        double at = static_cast<double>(serial_of({year, 1, 1}));
        if (at >= low - slack && at <= high + slack)
            axis.ticks.push_back({at, std::to_string(year)});
    }
    return axis;
}

} // namespace

const char* month_name(int month)
{
    static constexpr std::array<const char*, 12> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // `month` must be 1 to 12, as it indexes the table directly.
    return names[static_cast<std::size_t>(month - 1)];
}

std::string day_and_month(int day, int month)
{
    return std::to_string(day) + " " + month_name(month);
}

// Holds for 0 to 99 only: 7 gives "07".
std::string two_digits(int value)
{
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
}

std::string date_text(const civil_date& date)
{
    char text[10];
    put_date(text, date);
    // The length is passed explicitly, so no terminator is needed, but put_date must fill all ten
    // characters.
    return {text, sizeof text};
}

std::string moment_text(double at)
{
    auto day = static_cast<std::int64_t>(std::floor(at));
    auto minutes = static_cast<int>(std::lround((at - static_cast<double>(day)) * 1440));
    // A time in the day's last half minute rounds to 1440, which would print as 24:00; it becomes
    // 00:00 of the next day.
    if (minutes == 1440) {
        ++day;
        minutes = 0;
    }
    return date_text(date_of(day)) + " " + two_digits(minutes / 60) + ":" +
           two_digits(minutes % 60);
}

std::string offset_text(double hours)
{
    std::string text = "UTC";
    if (hours == 0)
        return text;
    text += hours > 0 ? "+" : "\u2212";
    // Split by magnitude, since the floor of -3.5 would be -4; as it is, -3.5 gives 3 and 30
    // minutes after the minus sign.
    double whole = std::floor(std::fabs(hours));
    auto minutes = static_cast<int>(std::lround((std::fabs(hours) - whole) * 60));
    text += std::to_string(static_cast<int>(whole));
    if (minutes != 0) {
        text += ':';
        text += two_digits(minutes);
    }
    return text;
}

tick_range angle_range(double largest)
{
    // The top lies strictly above `largest`: 62 gives 75, and 90 gives 105, which then takes the
    // 30 degree step.
    double high = (std::floor(largest / 15 + slack) + 1) * 15;
    return {0, high, high > 90 ? 30.0 : 15.0};
}

tick_range round_range(double low, double largest, round_steps kind)
{
    static const std::vector<double> quarters = steps_of(round_steps::with_quarters);
    static const std::vector<double> one_two_five = steps_of(round_steps::one_two_five);
    // Both ends depend on the step, so each candidate is tried in full. For 0 to 23 in steps of 1,
    // 2 and 5, step 2 needs 12 intervals, and step 5 gives 0 to 25 in five.
    for (double step : kind == round_steps::with_quarters ? quarters : one_two_five) {
        double from = std::floor(low / step + slack) * step;
        double high = (std::floor(largest / step + slack) + 1) * step;
        if ((high - from) / step <= 6 + slack)
            return {from, high, step};
    }
    // Even the largest step leaves more than six intervals, so the range stays unrounded as a
    // single interval.
    return {low, largest, largest - low};
}

tick_range ticks_within(double low, double high)
{
    static const std::vector<double> steps = steps_of(round_steps::with_quarters);
    // Unlike round_range, the ends stay as given, and the ticks fall on the multiples between
    // them.
    return {low, high, step_for(high - low, steps, 8)};
}

axis_ticks value_ticks(const tick_range& range, const std::string& unit)
{
    return multiples(range.low, range.high, range.step,
                     [&unit](double value) { return shown(value) + unit; });
}

axis_ticks hour_ticks(double low, double high)
{
    static constexpr double steps[] = {0.25, 0.5, 1, 2, 3, 4, 6, 12};
    double step = step_for(high - low, steps, 12);
    return multiples(low, high, step, [](double value) { return shown(value); });
}

axis_ticks day_of_year_ticks(double low, double high, bool leap)
{
    if (high - low < 45) {
        static constexpr double steps[] = {1, 2, 5, 10};
        return multiples(low, high, step_for(high - low, steps, 12),
                         [](double value) { return shown(value); });
    }
    axis_ticks axis;
    // The year serves only to give February its 29 or 28 days, so 1 March is day 61 or 60.
    int year = leap ? 2024 : 2025;
    double start = 1;
    for (int month = 1; month <= 12; ++month) {
        double end = start + days_in_month(year, month);
        if (start >= low - slack && start <= high + slack)
            axis.ticks.push_back({start, ""});
        add_band(axis.bands, start, end, low, high, month_name(month));
        start = end;
    }
    return axis;
}

axis_ticks date_ticks(double low, double high)
{
    double span = high - low;
    if (span <= 3)
        return hours_of_dates(low, high);
    if (span <= 92)
        return days_of_dates(low, high);
    // Spans are in days. Just above 92 the ticks pass from every 14 days to month starts, and
    // above 1100, about three years, to years.
    if (span <= 1100)
        return months_of_dates(low, high);
    return years_of_dates(low, high);
}

} // namespace table::chart
