// What the command line asks of a chart (-f svg): its kind, how night is drawn, the
// range of its Rb axis and its size. The command line fills it; chart.hpp hands the
// rows to the drawing of its kind.
#pragma once

#include <optional>

namespace table {

enum class chart_kind {
    automatic, // the day chart when the time varies, the year chart when the day does
    day,       // over the time of one day
    year,      // over the days, at one time
    sun_path,  // the sun's altitude against its azimuth, for a set of days
};

// Night (the sun below the horizon) and the sun behind a fixed surface, in the day and
// year charts.
enum class night_style {
    faint, // thin and grey
    hide,  // left out
};

struct rb_limits {
    double low = 0;
    double high = 0;
};

struct chart_size {
    int width = 0;
    int height = 0;
};

inline constexpr chart_size least_chart_size{600, 400};
inline constexpr chart_size largest_chart_size{4000, 3000};
inline constexpr chart_size day_chart_size{1000, 680};
inline constexpr chart_size sun_path_size{1000, 640};
inline constexpr chart_size months_size{1000, 600};
inline constexpr chart_size carpet_size{1000, 640};
inline constexpr chart_size orientation_size{1000, 680};

struct chart_options {
    chart_kind kind = chart_kind::automatic;
    night_style night = night_style::faint;
    std::optional<rb_limits> rb_range; // by the daytime values when not given
    std::optional<chart_size> size;    // by the kind when not given
    // A sun path of the 21st of each month, as no day was given.
    bool default_days = false;
};

} // namespace table
