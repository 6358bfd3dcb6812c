// What the day and year charts gather from the rows, and their drawing once every row
// is in: the range they run across, the curves of each code, the nights, the daytime
// values of Rb.
#pragma once

#include "table/chart/chart_options.hpp"
#include "table/chart/curves.hpp"
#include "table/chart/svg_document.hpp"
#include "table/rows/rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace table::chart {

// What the day and year charts run across.
enum class across {
    solar_time,  // hours
    clock_time,  // hours
    day_of_year, // 1 is 1 January
    date,        // days since 1970-01-01
    moment,      // the same with the clock time's fraction of a day (--at)
};

struct chart_frame {
    across x = across::solar_time;
    double low = 0;
    double high = 1;
    bool leap = false; // a day of the year 366 is drawn
    // The zone whose civil time the clock times are (--tz with a zone's name), where
    // daylight saving makes "standard time" wrong; empty otherwise.
    std::string zone;
};

inline bool over_time(across x) { return x == across::solar_time || x == across::clock_time; }

// Rb grows without bound as the sun nears the horizon: the axis shows the daytime values
// up to this many times their median.
inline constexpr double rb_cap_of_median = 3;

// The daytime values of Rb: their largest and, from a histogram of bins 1 % wide
// (Rb from 1e-4 to 1e6), their median.
class rb_values {
public:
    void add(double rb)
    {
        ++count_;
        largest_ = count_ == 1 ? rb : std::max(largest_, rb);
        ++bins_[bin_of(rb)];
    }
    std::uint64_t count() const { return count_; }
    double largest() const { return largest_; }

    double median() const
    {
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < bins_.size(); ++i) {
            seen += bins_[i];
            if (2 * seen >= count_)
                return std::exp(log_low + (static_cast<double>(i) + 1) * log_step);
        }
        return largest_;
    }

private:
    static constexpr double log_low = -9.210340371976184;   // ln 1e-4
    static constexpr double log_step = 0.00995033085316808; // ln 1.01
    static constexpr std::size_t bin_count = 2315;          // up to 1e6

    static std::size_t bin_of(double rb)
    {
        if (!(rb > 0))
            return 0;
        double at = std::floor((std::log(rb) - log_low) / log_step);
        return static_cast<std::size_t>(std::clamp(at, 0.0, double(bin_count - 1)));
    }

    std::vector<std::uint32_t> bins_ = std::vector<std::uint32_t>(bin_count, 0);
    std::uint64_t count_ = 0;
    double largest_ = 0;
};

// Stretches of the varying input where the sun is below the horizon; stretches less
// than a pixel apart are one.
class night_spans {
public:
    explicit night_spans(double pixel) : pixel_(pixel) {}

    void begin(double x) { start_ = x; }
    void end(double x)
    {
        double from = std::min(start_, x);
        double to = std::max(start_, x);
        if (!spans_.empty() && from - spans_.back().second < pixel_ &&
            from >= spans_.back().first) {
            spans_.back().second = std::max(to, spans_.back().second);
            return;
        }
        spans_.emplace_back(from, to);
    }
    const std::vector<std::pair<double, double>>& spans() const { return spans_; }

private:
    double pixel_;
    double start_ = 0;
    std::vector<std::pair<double, double>> spans_;
};

// One row's values as a chart draws them (those the CSV shows).
struct drawn_row {
    double x = 0;
    float incidence = 0;
    float zenith = 0;
    float rb = 0;
    bool up = false; // the sun above the horizon
    bool on = false; // and in front of the surface
};

struct series {
    solar::tracking code;
    chart_curve incidence;
    chart_curve rb;
    std::optional<drawn_row> last;
    bool behind = false; // the sun was up and behind the surface
};

struct day_year_facts {
    const chart_frame& frame;
    const chart_options& options;
    const std::vector<series>& lines;
    const chart_curve& zenith;
    const night_spans& nights;
    const rb_values& rb;
    double largest_angle; // of the curves in colour; negative when there is none
    const solar::input_set& first;
    const std::optional<solar::input_set>& fixed;
    const table_row& first_row;
    // The site's longitude with clock time: the least and the greatest of the rows'
    // (one value unless a CSV input's rows differ).
    std::pair<double, double> longitudes;
};

// The pixel columns of the plot area, in each of which a curve keeps a few points.
int columns_of(chart_size size);

void draw_day_year(svg_document& svg, const day_year_facts& facts, chart_size size);

} // namespace table::chart
