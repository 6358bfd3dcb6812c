#include "table/chart/chart.hpp"

#include "table/chart/axes.hpp"
#include "table/chart/curves.hpp"
#include "table/errors.hpp"
#include "table/chart/sun_path.hpp"
#include "table/chart/svg_document.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace table {

namespace {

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
};

double x_of(const chart_frame& frame, const table_row& row)
{
    switch (frame.x) {
    case across::solar_time:
        return row.input.solar_time;
    case across::clock_time:
        return row.clock_time;
    case across::day_of_year:
        return row.input.day_number;
    case across::date:
        return static_cast<double>(serial_of(row.date));
    case across::moment:
        return static_cast<double>(serial_of(row.date)) + row.clock_time / 24;
    }
    return 0;
}

bool over_time(across x) { return x == across::solar_time || x == across::clock_time; }

double first_value(const decimal_range& range) { return range_value(decimal_text(range.from)); }
double last_value(const decimal_range& range) { return range_value(decimal_text(range.to)); }

chart_frame frame_of(const request& wanted, const chart_course& course, const source_table& sources)
{
    chart_frame frame;
    bool clock = wanted.ranges.frame.clock;
    if (wanted.at) {
        frame.x = across::moment;
        bool first = true;
        for (const row_source& row : sources.rows) {
            double at = row.date_serial + row.time / 24;
            frame.low = first ? at : std::min(frame.low, at);
            frame.high = first ? at : std::max(frame.high, at);
            first = false;
        }
    } else if (wanted.input) {
        frame.x = course.over_time ? (clock ? across::clock_time : across::solar_time)
                                   : across::day_of_year;
        frame.low = course.x_low;
        frame.high = course.x_high;
    } else if (wanted.ranges.times.count > 1) {
        frame.x = clock ? across::clock_time : across::solar_time;
        frame.low = first_value(wanted.ranges.times.range);
        frame.high = last_value(wanted.ranges.times.range);
    } else {
        const day_axis& days = wanted.ranges.days;
        auto last = days.first + days.step * static_cast<std::int64_t>(days.count - 1);
        frame.x = days.dated ? across::date : across::day_of_year;
        frame.low = static_cast<double>(days.first);
        frame.high = static_cast<double>(last);
    }
    frame.leap = frame.x == across::day_of_year && frame.high >= 366;
    if (!(frame.high > frame.low))
        frame.high = frame.low + 1;
    return frame;
}

// The chart a CSV input can give: --chart=day needs its time to vary, year its day.
void check_kind(const request& wanted, const chart_frame& frame)
{
    if (!wanted.input)
        return;
    const std::string& name = *wanted.input == "-" ? "standard input" : *wanted.input;
    if (wanted.chart.kind == chart_kind::day && !over_time(frame.x))
        refuse("--chart=day: the time does not vary in " + name + "; its day does");
    if (wanted.chart.kind == chart_kind::year && over_time(frame.x))
        refuse("--chart=year: the day does not vary in " + name + "; its time does");
}

// The look of each tracking code, the same in both panels and the legend.
struct code_look {
    const char* colour;
    const char* dashes; // empty: solid
    const char* meaning;
};

code_look look_of(solar::tracking code)
{
    switch (code) {
    case solar::tracking::ns:
        return {"#0072b2", "", "ns: north\u2013south axis"};
    case solar::tracking::ew:
        return {"#d55e00", "9 4", "ew: east\u2013west axis"};
    default:
        return {"#009e73", "2 3 8 3", "fix: fixed surface"};
    }
}

constexpr const char* faint_colour = "#8c8c8c";
constexpr const char* zenith_colour = "#c4c4c4";
constexpr const char* night_fill = "fill=\"#1b2a4a\" fill-opacity=\"0.10\"";
constexpr const char* limit_colour = "#b00020";
constexpr double night_zenith = 90;

// Rb grows without bound as the sun nears the horizon: the axis shows the daytime values
// up to this many times their median.
constexpr double rb_cap_of_median = 3;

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

// The page: a title, the angle panel above the Rb panel, the legend at the right.
struct layout {
    double width = 0;
    double height = 0;
    double plot_left = 80;
    double plot_right = 0;
    double legend_left = 0;
    double angle_top = 90;
    double angle_bottom = 0;
    double rb_top = 0;
    double rb_bottom = 0;
};

layout layout_of(chart_size size, int label_rows)
{
    layout page;
    page.width = size.width;
    page.height = size.height;
    page.plot_right = size.width - 240;
    page.legend_left = size.width - 215;
    page.rb_bottom = size.height - 38 - 16 * label_rows;
    double gap = 46;
    double usable = page.rb_bottom - page.angle_top - gap;
    page.angle_bottom = page.angle_top + std::round(usable * 0.646);
    page.rb_top = page.angle_bottom + gap;
    return page;
}

int columns_of(chart_size size) { return size.width - 240 - 80; }

std::string unit_of(across x)
{
    switch (x) {
    case across::solar_time:
    case across::clock_time:
        return "hours";
    case across::day_of_year:
        return "day of the year";
    default:
        return "days since 1970-01-01";
    }
}

std::string date_text(const civil_date& date)
{
    char text[10];
    put_date(text, date);
    return {text, sizeof text};
}

std::string moment_text(double at)
{
    auto day = static_cast<std::int64_t>(std::floor(at));
    auto minutes = static_cast<int>(std::lround((at - static_cast<double>(day)) * 1440));
    if (minutes == 1440) {
        ++day;
        minutes = 0;
    }
    std::string hh = std::to_string(minutes / 60);
    std::string mm = std::to_string(minutes % 60);
    return date_text(date_of(day)) + " " + std::string(hh.size() < 2 ? "0" : "") + hh + ":" +
           std::string(mm.size() < 2 ? "0" : "") + mm;
}

// The drawing of a day or year chart, once every row is in.
class graph_drawing {
public:
    struct facts {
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
        double longitude;
    };

    graph_drawing(svg_document& svg, const facts& f, chart_size size)
        : svg_(svg), f_(f), size_(size), x_axis_(x_ticks())
    {
        page_ = layout_of(size, 1);
        x_scale_ = {f.frame.low, f.frame.high, page_.plot_left, page_.plot_right};
        thin_tick_labels();
        keep_fitting_bands();
        int rows = (x_axis_.bands.empty() ? 0 : 1) + (x_axis_.outer_bands.empty() ? 0 : 1) +
                   (has_tick_labels() ? 1 : 0);
        page_ = layout_of(size, std::max(rows, 1));
        angles_ = angle_range(f.largest_angle >= 0 ? f.largest_angle : 89);
        rb_ = rb_axis();
        double pad = 0.04 * (angles_.high - angles_.low);
        angle_scale_ = {angles_.low - pad, angles_.high + pad, page_.angle_bottom, page_.angle_top};
        double rb_pad = 0.1 * (rb_.high - rb_.low);
        rb_scale_ = {rb_.low - rb_pad, rb_.high + rb_pad, page_.rb_bottom, page_.rb_top};
    }

    void draw()
    {
        svg_.open(size_, kind_attributes(), title(), description());
        draw_clips();
        draw_nights();
        draw_grid();
        draw_curves();
        draw_frames();
        draw_titles();
        draw_legend();
        svg_.close();
    }

private:
    bool day_chart() const { return over_time(f_.frame.x); }

    axis_ticks x_ticks() const
    {
        switch (f_.frame.x) {
        case across::solar_time:
        case across::clock_time:
            return hour_ticks(f_.frame.low, f_.frame.high);
        case across::day_of_year:
            return day_of_year_ticks(f_.frame.low, f_.frame.high, f_.frame.leap);
        default:
            return date_ticks(f_.frame.low, f_.frame.high);
        }
    }

    bool has_tick_labels() const
    {
        return std::any_of(x_axis_.ticks.begin(), x_axis_.ticks.end(),
                           [](const tick& t) { return !t.label.empty(); });
    }

    tick_range rb_axis() const
    {
        if (f_.options.rb_range)
            return ticks_within(f_.options.rb_range->low, f_.options.rb_range->high);
        if (f_.rb.count() == 0)
            return round_range(0, 1);
        double largest = std::min(f_.rb.largest(), rb_cap_of_median * f_.rb.median());
        return round_range(0, largest);
    }

    std::string kind_attributes() const
    {
        std::string kind = day_chart() ? "day" : "year";
        return "class=\"chart " + kind + "\" data-chart=\"" + kind + "\"";
    }

    std::string place() const
    {
        std::string words = "latitude " + shown(f_.first.latitude) + "\u00b0";
        if (f_.first_row.clock)
            words += ", longitude " + shown(f_.longitude) + "\u00b0";
        return words;
    }

    // The title names the place and when; where that is too wide for the page, the
    // subtitle takes the when.
    bool title_fits() const
    {
        return text_width("Solar angles at " + place() + ", " + when(), 18) <=
               page_.width - page_.plot_left - 10;
    }

    std::string title() const
    {
        return "Solar angles at " + place() + (title_fits() ? ", " + when() : "");
    }

    std::string when() const
    {
        std::string words;
        const table_row& row = f_.first_row;
        switch (f_.frame.x) {
        case across::solar_time:
        case across::clock_time:
            words += row.dated ? date_text(row.date) + " (day " + shown(row.input.day_number) + ")"
                               : "day " + shown(row.input.day_number);
            break;
        case across::moment:
            words += moment_text(f_.frame.low) + " to " + moment_text(f_.frame.high) + " (" +
                     offset_text(row.utc_offset) + ")";
            break;
        default:
            if (row.clock)
                words += "clock time " + shown(row.clock_time) + " h (" +
                         offset_text(row.utc_offset) + ")";
            else
                words += "solar time " + shown(row.input.solar_time) + " h";
            if (f_.frame.x == across::date)
                words += ", " + date_text(date_of(static_cast<std::int64_t>(f_.frame.low))) +
                         " to " + date_text(date_of(static_cast<std::int64_t>(f_.frame.high)));
        }
        return words;
    }

    std::string surface_words(bool full) const
    {
        if (!f_.fixed)
            return full ? "tracking surfaces only: their tilt and azimuth follow the sun"
                        : "tracking surfaces only";
        return "fixed surface: tilt " + shown(f_.fixed->slope_degrees) + "\u00b0, azimuth " +
               shown(f_.fixed->azimuth_degrees) + "\u00b0" +
               (full ? " (0 due south, east negative)" : "");
    }

    std::string subtitle() const
    {
        std::string words = title_fits() ? "" : when() + "; ";
        return fitted({words + surface_words(true), words + surface_words(false),
                       title_fits() ? surface_words(false) : when()},
                      page_.width - page_.plot_left - 10, 13);
    }

    std::string x_title() const
    {
        const table_row& row = f_.first_row;
        switch (f_.frame.x) {
        case across::solar_time:
            return "solar time (hours)";
        case across::clock_time:
            return "clock time (hours, standard time " + offset_text(row.utc_offset) + ")";
        case across::day_of_year:
            return f_.frame.leap ? "day of the year (1 = 1 January; months of a leap year)"
                                 : "day of the year (1 = 1 January; months of a year of 365 days)";
        case across::date:
            return "date";
        case across::moment:
            return "date and clock time (" + offset_text(row.utc_offset) + ")";
        }
        return "";
    }

    std::string codes_text() const
    {
        std::string names;
        for (std::size_t i = 0; i < f_.lines.size(); ++i)
            names += std::string(i == 0                     ? ""
                                 : i + 1 == f_.lines.size() ? " and "
                                                            : ", ") +
                     std::string(code_name(f_.lines[i].code));
        return names;
    }

    std::string description() const
    {
        std::string words = std::string(day_chart() ? "Day" : "Year") +
                            " chart drawn by solar-table: the angle of incidence on the surface "
                            "for " +
                            codes_text() +
                            " and the zenith angle in the upper panel, Rb in the lower one, "
                            "against the " +
                            x_title() + ". ";
        words += "Solar angles at " + place() + ", " + when() + "; " + surface_words(true) + ".";
        if (!f_.nights.spans().empty())
            words += " Night is shaded.";
        words += f_.options.night == night_style::faint
                     ? " Night and the sun behind the surface are drawn thin and grey."
                     : " Night and the sun behind the surface are left out.";
        return words;
    }

    void draw_clips()
    {
        svg_.put("<defs>\n<clipPath id=\"angle-panel\">");
        panel_rect(page_.angle_top, page_.angle_bottom, "");
        svg_.put("</clipPath>\n<clipPath id=\"rb-panel\">");
        panel_rect(page_.rb_top, page_.rb_bottom, "");
        svg_.put("</clipPath>\n</defs>\n");
    }

    void panel_rect(double top, double bottom, std::string_view attributes)
    {
        svg_.rect(page_.plot_left, top, page_.plot_right - page_.plot_left, bottom - top,
                  attributes);
    }

    void draw_nights()
    {
        svg_.open_group("class=\"nights\"");
        for (auto [from, to] : f_.nights.spans()) {
            double left = x_scale_.at(from);
            double width = std::max(x_scale_.at(to) - left, 0.5);
            std::string attributes = std::string("class=\"night\" ") + night_fill;
            svg_.rect(left, page_.angle_top, width, page_.angle_bottom - page_.angle_top,
                      attributes);
            svg_.rect(left, page_.rb_top, width, page_.rb_bottom - page_.rb_top, attributes);
        }
        svg_.close_group();
    }

    void draw_grid()
    {
        const char* grid = "class=\"grid\" stroke=\"#dddddd\" stroke-width=\"1\"";
        const char* mark = "stroke=\"#333333\"";
        const char* tick_mark = "class=\"tick x\" stroke=\"#333333\"";
        const char* label = "font-size=\"12\" text-anchor=\"middle\" fill=\"#333333\"";
        double row_y = page_.rb_bottom + 18;
        for (const tick& t : x_axis_.ticks) {
            double x = x_scale_.at(t.value);
            for (auto [top, bottom] : {std::pair{page_.angle_top, page_.angle_bottom},
                                       std::pair{page_.rb_top, page_.rb_bottom}}) {
                if (!t.minor)
                    svg_.line(x, top, x, bottom, grid);
                svg_.line(x, bottom, x, bottom + (t.minor ? 3 : 5),
                          bottom == page_.rb_bottom ? tick_mark : mark);
            }
            if (!t.label.empty())
                svg_.text(x, row_y, t.label, std::string("class=\"tick-label x\" ") + label);
        }
        if (has_tick_labels())
            row_y += 16;
        for (const auto* bands : {&x_axis_.bands, &x_axis_.outer_bands}) {
            if (bands->empty())
                continue;
            draw_bands(*bands, row_y, bands == &x_axis_.bands ? "band" : "outer-band");
            row_y += 16;
        }
        x_title_y_ = row_y + 6;
        value_axis(value_ticks(angles_, "\u00b0"), angle_scale_, "angle", grid);
        value_axis(value_ticks(rb_, ""), rb_scale_, "rb", grid);
    }

    // Tick labels that would run into each other keep only every second, third, ...
    void thin_tick_labels()
    {
        std::vector<tick*> labelled;
        double widest = 0;
        for (tick& t : x_axis_.ticks) {
            if (t.label.empty())
                continue;
            labelled.push_back(&t);
            widest = std::max(widest, text_width(t.label, 12));
        }
        double spacing = 1e9;
        for (std::size_t i = 1; i < labelled.size(); ++i)
            spacing = std::min(spacing, x_scale_.at(labelled[i]->value) -
                                            x_scale_.at(labelled[i - 1]->value));
        auto every = static_cast<std::size_t>(std::ceil((widest + 6) / spacing));
        for (std::size_t i = 0; every > 1 && i < labelled.size(); ++i)
            if (i % every != 0)
                labelled[i]->label.clear();
    }

    // Labels of months and years, each left out where it does not fit its stretch (the
    // room between the ticks around it).
    void keep_fitting_bands()
    {
        std::vector<double> edges;
        for (const tick& t : x_axis_.ticks)
            edges.push_back(x_scale_.at(t.value));
        edges.push_back(page_.plot_left);
        edges.push_back(page_.plot_right);
        std::sort(edges.begin(), edges.end());
        for (auto* bands : {&x_axis_.bands, &x_axis_.outer_bands}) {
            std::vector<tick> kept;
            for (const tick& band : *bands) {
                double x = x_scale_.at(band.value);
                auto right = std::upper_bound(edges.begin(), edges.end(), x);
                bool inside = right != edges.end() && right != edges.begin();
                double room = inside ? *right - *(right - 1) : 0;
                if (bands == &x_axis_.outer_bands || text_width(band.label, 12) <= room + 2)
                    kept.push_back(band);
            }
            *bands = std::move(kept);
        }
    }

    void draw_bands(const std::vector<tick>& bands, double y, const std::string& kind)
    {
        for (const tick& band : bands)
            svg_.text(x_scale_.at(band.value), y, band.label,
                      "class=\"tick-label " + kind +
                          "\" font-size=\"12\" text-anchor=\"middle\" fill=\"#333333\"");
    }

    // Grid lines at every tick, labels at least 14 pixels apart (every second, ... tick
    // on a small chart).
    void value_axis(const axis_ticks& axis, const scale& s, const std::string& kind,
                    const char* grid)
    {
        double spacing = axis.ticks.size() > 1
                             ? std::fabs(s.at(axis.ticks[1].value) - s.at(axis.ticks[0].value))
                             : 1e9;
        auto every = static_cast<std::size_t>(std::max(1.0, std::ceil(14 / spacing)));
        for (std::size_t i = 0; i < axis.ticks.size(); ++i) {
            const tick& t = axis.ticks[i];
            double y = s.at(t.value);
            svg_.line(page_.plot_left, y, page_.plot_right, y, grid);
            svg_.line(page_.plot_left - 5, y, page_.plot_left, y, "stroke=\"#333333\"");
            if (i % every != 0)
                continue;
            svg_.text(page_.plot_left - 8, y + 4, t.label,
                      "class=\"tick-label " + kind +
                          "\" font-size=\"12\" text-anchor=\"end\" fill=\"#333333\"");
        }
    }

    std::string curve_attributes(const std::string& quantity, solar::tracking code, ink how,
                                 double width, const char* clip) const
    {
        code_look look = look_of(code);
        bool faint = how == ink::faint;
        std::string attributes = "class=\"curve " + quantity + (faint ? " faint" : "") + "\" " +
                                 attribute("data-code", std::string(code_name(code))) +
                                 " fill=\"none\" stroke=\"" + (faint ? faint_colour : look.colour) +
                                 "\" stroke-width=\"" + shown(faint ? 1 : width) +
                                 "\" stroke-linejoin=\"round\"";
        if (*look.dashes)
            attributes += std::string(" stroke-dasharray=\"") + look.dashes + "\"";
        if (faint)
            attributes += std::string(" clip-path=\"url(#") + clip + ")\"";
        return attributes;
    }

    // The line of `curve` in `how`, each point mapped through `y`, in column order,
    // broken where the other ink was in between.
    template <typename Y>
    void draw_line(const chart_curve& curve, ink how, std::string attributes, Y y)
    {
        const column_curve& points = how == ink::colour ? curve.colour() : curve.faint();
        if (points.empty())
            return;
        svg_.begin_path(attributes);
        int before = -1;
        for (int column = 0; column < points.columns(); ++column) {
            if (!points.used(column))
                continue;
            curve_point kept[4];
            int count = points.points_of(column, kept);
            bool fresh = before < 0 || curve.breaks(how, before, column);
            for (int i = 0; i < count; ++i) {
                if (fresh && i == 0)
                    svg_.move_to(x_scale_.at(kept[i].x), y(kept[i].y));
                else
                    svg_.line_to(x_scale_.at(kept[i].x), y(kept[i].y));
            }
            before = column;
        }
        svg_.end_path();
    }

    void draw_curves()
    {
        auto angle_y = [this](double degrees) { return angle_scale_.at(degrees); };
        auto rb_y = [this](double rb) { return rb_scale_.at(rb); };
        auto clamped_rb_y = [this](double rb) {
            return rb_scale_.at(std::clamp(rb, rb_.low, rb_.high));
        };
        // The zenith angle beneath everything, a wide pale band; the faint lines beneath
        // those in colour.
        std::string zenith = "class=\"curve zenith\" fill=\"none\" stroke=\"" +
                             std::string(zenith_colour) +
                             "\" stroke-width=\"6\" stroke-linejoin=\"round\" "
                             "stroke-linecap=\"round\"";
        draw_line(f_.zenith, ink::colour, zenith, angle_y);
        if (f_.options.night == night_style::faint) {
            std::string faint = "class=\"curve zenith faint\" fill=\"none\" stroke=\"" +
                                std::string(faint_colour) +
                                "\" stroke-width=\"1\" stroke-dasharray=\"1 3\" "
                                "clip-path=\"url(#angle-panel)\"";
            draw_line(f_.zenith, ink::faint, faint, angle_y);
            for (const series& line : f_.lines) {
                draw_line(line.incidence, ink::faint,
                          curve_attributes("incidence", line.code, ink::faint, 1, "angle-panel"),
                          angle_y);
                draw_line(line.rb, ink::faint,
                          curve_attributes("rb", line.code, ink::faint, 1, "rb-panel"), rb_y);
            }
        }
        for (const series& line : f_.lines)
            draw_line(line.incidence, ink::colour,
                      curve_attributes("incidence", line.code, ink::colour, 2.2, ""), angle_y);
        for (std::size_t i = 0; i < f_.lines.size(); ++i) {
            const series& line = f_.lines[i];
            draw_line(line.rb, ink::colour, curve_attributes("rb", line.code, ink::colour, 1.8, ""),
                      clamped_rb_y);
            draw_markers(line, i);
        }
        draw_marker_row();
        draw_limits();
    }

    // Each stretch of Rb in colour beyond an end of its axis gets a triangle in the
    // margin there, pointing outwards; the markers of the codes stand side by side.
    void draw_markers(const series& line, std::size_t index)
    {
        const column_curve& points = line.rb.colour();
        if (points.empty())
            return;
        for (bool below : {false, true}) {
            double limit = below ? rb_.low : rb_.high;
            int start = -1;
            int before = -1;
            auto finish = [&](int last) {
                if (start < 0)
                    return;
                curve_point a[4];
                curve_point b[4];
                points.points_of(start, a);
                int n = points.points_of(last, b);
                marker((a[0].x + b[n - 1].x) / 2, below, index, line.code);
                start = -1;
            };
            for (int column = 0; column < points.columns(); ++column) {
                if (!points.used(column))
                    continue;
                bool out = points.beyond(column, limit, below);
                if (start >= 0 && (!out || line.rb.breaks(ink::colour, before, column)))
                    finish(before);
                if (out && start < 0)
                    start = column;
                before = column;
            }
            finish(before);
        }
    }

    void marker(double x, bool below, std::size_t index, solar::tracking code)
    {
        markers_.push_back({x_scale_.at(x), below, index, code});
        (below ? beyond_low_ : beyond_high_) = true;
        marked_[index] = true;
    }

    // The markers of one end side by side where they would overlap, in the order of
    // their places.
    void draw_marker_row()
    {
        constexpr double apart = 11;
        std::stable_sort(markers_.begin(), markers_.end(),
                         [](const placed_marker& a, const placed_marker& b) {
                             return a.below != b.below ? a.below < b.below : a.x < b.x;
                         });
        for (std::size_t i = 1; i < markers_.size(); ++i)
            if (markers_[i].below == markers_[i - 1].below)
                markers_[i].x = std::max(markers_[i].x, markers_[i - 1].x + apart);
        for (std::size_t i = markers_.size(); i-- > 0;) {
            double room = page_.plot_right - 6;
            if (i + 1 < markers_.size() && markers_[i + 1].below == markers_[i].below)
                room = markers_[i + 1].x - apart;
            markers_[i].x = std::max(std::min(markers_[i].x, room), page_.plot_left + 6);
        }
        for (const placed_marker& m : markers_) {
            double edge = rb_scale_.at(m.below ? rb_.low : rb_.high);
            double tip = m.below ? page_.rb_bottom - 2 : page_.rb_top + 2;
            double base = m.below ? edge + 2 : edge - 2;
            std::string attributes = "class=\"marker rb-beyond\" " +
                                     attribute("data-code", std::string(code_name(m.code))) +
                                     (m.below ? " data-side=\"low\"" : " data-side=\"high\"");
            triangle(m.x, tip, base, look_of(m.code).colour, attributes);
        }
    }

    void triangle(double middle, double tip, double base, const char* colour,
                  const std::string& attributes)
    {
        svg_.begin_path(attributes + " stroke=\"#222222\" stroke-width=\"0.7\" fill=\"" + colour +
                        "\"");
        svg_.move_to(middle, tip);
        svg_.line_to(middle - 5, base);
        svg_.line_to(middle + 5, base);
        svg_.close_subpath();
        svg_.end_path();
    }

    // The ends of the Rb axis where a curve leaves it, dashed.
    void draw_limits()
    {
        std::string edge = "stroke=\"" + std::string(limit_colour) +
                           "\" stroke-width=\"1\" stroke-dasharray=\"3 3\"";
        for (bool below : {false, true}) {
            if (!(below ? beyond_low_ : beyond_high_))
                continue;
            double y = rb_scale_.at(below ? rb_.low : rb_.high);
            svg_.line(page_.plot_left, y, page_.plot_right, y,
                      std::string("class=\"rb-limit\" ") +
                          (below ? "data-side=\"low\" " : "data-side=\"high\" ") + edge);
        }
    }

    void draw_frames()
    {
        for (bool angle : {true, false}) {
            const scale& y = angle ? angle_scale_ : rb_scale_;
            std::string attributes = std::string("class=\"plot-area\" data-panel=\"") +
                                     (angle ? "angles" : "rb") + "\" ";
            attributes += "data-x-low=\"";
            attributes += number_text(x_scale_.data_low) + "\" data-x-high=\"" +
                          number_text(x_scale_.data_high) + "\" data-x-unit=\"" +
                          unit_of(f_.frame.x) + "\" data-y-low=\"" + number_text(y.data_low) +
                          "\" data-y-high=\"" + number_text(y.data_high) + "\" data-y-unit=\"" +
                          (angle ? "degrees" : "Rb") + "\" data-shown-low=\"" +
                          number_text(angle ? angles_.low : rb_.low) + "\" data-shown-high=\"" +
                          number_text(angle ? angles_.high : rb_.high) +
                          "\" fill=\"none\" stroke=\"#333333\" stroke-width=\"1\"";
            panel_rect(angle ? page_.angle_top : page_.rb_top,
                       angle ? page_.angle_bottom : page_.rb_bottom, attributes);
        }
    }

    void draw_titles()
    {
        const char* heading = "font-size=\"12\" fill=\"#333333\"";
        svg_.text(page_.plot_left, 32, title(),
                  "class=\"title\" font-size=\"18\" font-weight=\"bold\" fill=\"#111111\"");
        svg_.text(page_.plot_left, 54, subtitle(),
                  "class=\"subtitle\" font-size=\"13\" fill=\"#333333\"");
        double room = page_.plot_right - page_.plot_left;
        svg_.text(page_.plot_left, page_.angle_top - 8,
                  fitted({"Angle of incidence on the surface, and the zenith angle (degrees)",
                          "Incidence and zenith angles (degrees)", "Angles (degrees)"},
                         room, 12),
                  heading);
        svg_.text(page_.plot_left, page_.rb_top - 8,
                  fitted({"Rb, beam radiation on the surface over that on a horizontal plane",
                          "Rb, beam on the surface over that on a horizontal plane", "Rb"},
                         room, 12),
                  heading);
        svg_.text(
            (page_.plot_left + page_.plot_right) / 2, x_title_y_,
            fitted({x_title(), x_title().substr(0, x_title().find(" ("))}, room + 100, 13),
            "class=\"axis-title x\" font-size=\"13\" text-anchor=\"middle\" fill=\"#111111\"");
        for (bool angle : {true, false}) {
            double middle = angle ? (page_.angle_top + page_.angle_bottom) / 2
                                  : (page_.rb_top + page_.rb_bottom) / 2;
            std::string rotate = "font-size=\"13\" text-anchor=\"middle\" fill=\"#111111\" "
                                 "transform=\"rotate(-90 30 " +
                                 number_text(std::round(middle * 10) / 10) + ")\"";
            svg_.text(30, middle, angle ? "degrees" : "Rb", rotate);
        }
    }

    void draw_legend()
    {
        svg_.open_group("class=\"legend\"");
        chart_legend key(svg_, page_.legend_left, page_.angle_top + 8,
                         page_.width - page_.legend_left - 10);
        // A code drawn only thin and grey (a polar night) shows so; left out, it is not
        // listed.
        for (const series& line : f_.lines) {
            code_look look = look_of(line.code);
            bool colour = line.incidence.any(ink::colour);
            if (!colour && f_.options.night == night_style::hide)
                continue;
            std::string attributes = std::string("stroke=\"") +
                                     (colour ? look.colour : faint_colour) + "\" stroke-width=\"" +
                                     (colour ? "2.2" : "1") + "\"";
            if (*look.dashes)
                attributes += std::string(" stroke-dasharray=\"") + look.dashes + "\"";
            key.entry(std::string(code_name(line.code)),
                      std::string(look.meaning) + (colour ? "" : " (thin and grey only)"),
                      [&](double x, double y) { svg_.line(x, y, x + 28, y, attributes); });
        }
        if (f_.zenith.any(ink::colour))
            key.entry("zenith", "zenith angle", [&](double x, double y) {
                svg_.line(x + 3, y, x + 25, y,
                          std::string("stroke=\"") + zenith_colour +
                              "\" stroke-width=\"6\" stroke-linecap=\"round\"");
            });
        bool night = !f_.nights.spans().empty();
        bool behind =
            std::any_of(f_.lines.begin(), f_.lines.end(), [](const series& s) { return s.behind; });
        std::string why = night && behind ? "night, or the sun behind the surface"
                          : night         ? "night"
                                          : "the sun behind the surface";
        if ((night || behind) && f_.options.night == night_style::faint)
            key.entry("faint", why + ": thin and grey", [&](double x, double y) {
                svg_.line(x, y, x + 28, y,
                          std::string("stroke=\"") + faint_colour + "\" stroke-width=\"1\"");
            });
        if (night)
            key.entry("night", "night (zenith angle 90\u00b0 or more): shaded",
                      [&](double x, double y) { svg_.rect(x, y - 7, 28, 14, night_fill); });
        if (beyond_low_ || beyond_high_) {
            key.entry("rb-limit", "end of the Rb axis", [&](double x, double y) {
                svg_.line(x, y, x + 28, y,
                          std::string("stroke=\"") + limit_colour +
                              "\" stroke-width=\"1\" stroke-dasharray=\"3 3\"");
            });
            key.entry("rb-beyond", "Rb beyond it, drawn at the end", [&](double x, double y) {
                double at = x + 5;
                for (std::size_t i = 0; i < f_.lines.size(); ++i) {
                    if (!marked_[i])
                        continue;
                    triangle(at, y - 5, y + 4, look_of(f_.lines[i].code).colour, "");
                    at += 11;
                }
            });
        }
        key.note("rb-axis", f_.options.rb_range
                                ? "The Rb axis is the range given."
                                : "The Rb axis shows the daytime values up to " +
                                      shown(rb_cap_of_median) + " times their median.");
        if ((night || behind) && f_.options.night == night_style::hide)
            key.note("hidden", "Left out: " + why + ".");
        if (!f_.zenith.any(ink::colour))
            key.note("no-sun", "The sun stays below the horizon.");
        coinciding(key);
        svg_.close_group();
    }

    // Pairs of curves whose parts in colour are the same throughout, to a tenth of a
    // pixel: one hides the other, so the legend says so.
    void coinciding(chart_legend& key)
    {
        double angle_tolerance = 0.1 * (angle_scale_.data_high - angle_scale_.data_low) /
                                 (page_.angle_bottom - page_.angle_top);
        double rb_tolerance =
            0.1 * (rb_scale_.data_high - rb_scale_.data_low) / (page_.rb_bottom - page_.rb_top);
        std::vector<std::string> same;
        for (std::size_t i = 0; i < f_.lines.size(); ++i) {
            std::string a(code_name(f_.lines[i].code));
            if (f_.lines[i].incidence.matches(f_.zenith, angle_tolerance))
                same.push_back("the incidence angle of " + a + " is the zenith angle");
            for (std::size_t j = i + 1; j < f_.lines.size(); ++j) {
                std::string b(code_name(f_.lines[j].code));
                if (f_.lines[i].incidence.matches(f_.lines[j].incidence, angle_tolerance))
                    same.push_back("the incidence angles of " + a + " and " + b + " are the same");
                if (f_.lines[i].rb.matches(f_.lines[j].rb, rb_tolerance))
                    same.push_back("Rb of " + a + " and " + b + " is the same");
            }
        }
        if (same.empty())
            return;
        key.gap(6);
        std::string words = "Drawn on top of each other in colour: ";
        for (std::size_t i = 0; i < same.size(); ++i)
            words += (i == 0 ? "" : "; ") + same[i];
        key.note("same", words + ".");
    }

    svg_document& svg_;
    const facts& f_;
    chart_size size_;
    axis_ticks x_axis_;
    layout page_;
    tick_range angles_;
    tick_range rb_;
    scale angle_scale_;
    scale rb_scale_;
    scale x_scale_;
    double x_title_y_ = 0;
    bool beyond_low_ = false;
    bool beyond_high_ = false;
    std::array<bool, 3> marked_{};
    struct placed_marker {
        double x; // on the page
        bool below;
        std::size_t index;
        solar::tracking code;
    };
    std::vector<placed_marker> markers_;
};

class graph_writer final : public row_writer {
public:
    graph_writer(output& out, const request& wanted, const chart_frame& frame)
        : out_(out), options_(wanted.chart), frame_(frame),
          size_(wanted.chart.size.value_or(day_chart_size)), columns_(columns_of(size_)),
          zenith_(columns_, frame.low, frame.high, keeps_faint()),
          nights_((frame.high - frame.low) / columns_), longitude_(wanted.longitude.value_or(0))
    {
        lines_.reserve(3);
    }

    bool wants_position() const override { return false; }
    void begin() override {}

    void row(const table_row& row) override
    {
        if (!first_) {
            first_ = row.input;
            first_row_ = row;
        }
        if (row.input.code == solar::tracking::fix && !fixed_)
            fixed_ = row.input;
        const solar::results& r = row.results;
        drawn_row now;
        now.x = x_of(frame_, row);
        now.incidence = solar::display_degrees(r.incidence_angle, r.deg_to_rad);
        now.zenith = solar::display_degrees(r.zenith_angle, r.deg_to_rad);
        now.rb = r.rb_ratio;
        now.up = now.zenith < 90.0f;
        now.on = now.up && now.incidence < 90.0f;
        series& line = series_of(row.input.code);
        take(line, now);
        if (line.code == lines_.front().code)
            take_zenith(now);
        if (now.on) {
            largest_angle_ = std::max(largest_angle_, double(now.incidence));
            rb_.add(now.rb);
        }
        if (now.up)
            largest_angle_ = std::max(largest_angle_, double(now.zenith));
        line.behind = line.behind || (now.up && !now.on);
        line.last = now;
    }

    void end() override
    {
        if (lines_.empty())
            return;
        if (zenith_last_ && !zenith_last_->up)
            nights_.end(zenith_last_->x);
        svg_document svg(out_);
        graph_drawing::facts facts{frame_,         options_, lines_, zenith_,    nights_,   rb_,
                                   largest_angle_, *first_,  fixed_, first_row_, longitude_};
        graph_drawing(svg, facts, size_).draw();
    }

private:
    bool keeps_faint() const { return options_.night == night_style::faint; }

    series& series_of(solar::tracking code)
    {
        for (series& line : lines_)
            if (line.code == code)
                return line;
        return lines_.push_back({code,
                                 chart_curve(columns_, frame_.low, frame_.high, keeps_faint()),
                                 chart_curve(columns_, frame_.low, frame_.high, keeps_faint()),
                                 std::nullopt, false}),
               lines_.back();
    }

    // Where the ink changes from one row to the next, the colour end joins the faint line:
    // the angles are continuous there; Rb only while the sun stays up (it has its pole at
    // the horizon).
    static void take(series& line, const drawn_row& now)
    {
        ink how = now.on ? ink::colour : ink::faint;
        const std::optional<drawn_row>& last = line.last;
        bool changes = last && last->on != now.on;
        bool rb_joins = changes && last->up && now.up;
        if (changes && last->on) {
            line.incidence.join(last->x, last->incidence);
            if (rb_joins)
                line.rb.join(last->x, last->rb);
        }
        line.incidence.add(now.x, now.incidence, how);
        line.rb.add(now.x, now.rb, how);
        if (changes && now.on) {
            line.incidence.join(now.x, now.incidence);
            if (rb_joins)
                line.rb.join(now.x, now.rb);
        }
    }

    void take_zenith(const drawn_row& now)
    {
        bool changes = zenith_last_ && zenith_last_->up != now.up;
        if (changes && zenith_last_->up)
            zenith_.join(zenith_last_->x, zenith_last_->zenith);
        zenith_.add(now.x, now.zenith, now.up ? ink::colour : ink::faint);
        if (changes && now.up)
            zenith_.join(now.x, now.zenith);
        if (!zenith_last_ && !now.up)
            nights_.begin(now.x);
        if (changes) {
            const drawn_row& a = *zenith_last_;
            double edge = a.x + (night_zenith - a.zenith) / (now.zenith - a.zenith) * (now.x - a.x);
            if (now.up)
                nights_.end(edge);
            else
                nights_.begin(edge);
        }
        zenith_last_ = now;
    }

    output& out_;
    chart_options options_;
    chart_frame frame_;
    chart_size size_;
    int columns_;
    std::vector<series> lines_;
    chart_curve zenith_;
    std::optional<drawn_row> zenith_last_;
    night_spans nights_;
    rb_values rb_;
    double largest_angle_ = -1;
    std::optional<solar::input_set> first_;
    table_row first_row_;
    std::optional<solar::input_set> fixed_;
    double longitude_;
};

} // namespace

std::unique_ptr<row_writer> make_svg_writer(output& out, const request& wanted,
                                            const chart_course& course, const source_table& sources)
{
    if (wanted.chart.kind == chart_kind::sun_path)
        return make_sun_path_writer(out, wanted);
    // Without a row there is nothing to draw, and an empty output would pass for a chart.
    if (wanted.at && sources.rows.empty())
        refuse((*wanted.at == "-" ? std::string("standard input") : *wanted.at) +
               ": no timestamp, so no chart to draw");
    chart_frame frame = frame_of(wanted, course, sources);
    check_kind(wanted, frame);
    return std::make_unique<graph_writer>(out, wanted, frame);
}

} // namespace table
