#include "table/chart/sun_path.hpp"

#include "runtime/fp.hpp"
#include "solar/sun.hpp"
#include "table/chart/axes.hpp"
#include "table/chart/chart.hpp"
#include "table/chart/svg_document.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace table {

namespace {

// A day drawn as a curve, or whose whole clock hours draw the hour lines.
struct path_day {
    float day = 0; // of the year
    std::int32_t serial = 0;
    bool dated = false;
    std::string label; // "21 Jun", "21 Jan / 21 Nov", "2026-06-21", "day 172"
    std::string key;   // "06-21", "2026-06-21"; empty for a day without a date
};

// The 21st of each month, one for each of the seven declination paths (the first of
// two months that share one, which differ by a fraction of a degree), in a year of 365
// days.
std::vector<path_day> default_days()
{
    struct month_pair {
        int month;
        int other; // 0: none
    };
    static constexpr month_pair pairs[] = {{12, 0}, {1, 11}, {2, 10}, {3, 9},
                                           {4, 8},  {5, 7},  {6, 0}};
    std::vector<path_day> days;
    for (const month_pair& pair : pairs) {
        path_day day;
        day.day = static_cast<float>(day_of_year({2025, pair.month, 21}));
        day.label = day_and_month(21, pair.month);
        if (pair.other != 0)
            day.label += " / " + day_and_month(21, pair.other);
        std::string month = std::to_string(pair.month);
        day.key = (month.size() < 2 ? "0" : "") + month + "-21";
        days.push_back(day);
    }
    return days;
}

std::string date_text(const civil_date& date)
{
    char text[10];
    put_date(text, date);
    return {text, sizeof text};
}

std::vector<path_day> given_days(const day_axis& axis)
{
    std::vector<path_day> days;
    for (std::uint64_t i = 0; i < axis.count; ++i) {
        std::int64_t value = axis.first + axis.step * static_cast<std::int64_t>(i);
        path_day day;
        if (axis.dated) {
            civil_date date = date_of(value);
            day.day = static_cast<float>(day_of_year(date));
            day.serial = static_cast<std::int32_t>(value);
            day.dated = true;
            day.label = date_text(date);
            day.key = day.label;
        } else {
            day.day = static_cast<float>(value);
            day.label = "day " + std::to_string(value);
        }
        days.push_back(day);
    }
    return days;
}

std::vector<path_day> path_days(const request& wanted)
{
    return wanted.chart.default_days ? default_days() : given_days(wanted.ranges.days);
}

// With --clock, the days whose whole clock hours draw the hour lines: every fourth day
// of the year, so that each figure-eight is drawn whole, or the days given.
std::vector<path_day> hour_days(const request& wanted)
{
    if (!wanted.chart.default_days)
        return path_days(wanted);
    std::vector<path_day> days;
    for (int day = 1; day <= 365; day += 4) {
        path_day d;
        d.day = static_cast<float>(day);
        days.push_back(d);
    }
    return days;
}

// Each day's course: solar time 0:24:0.1, converted as the range's values are.
constexpr std::uint64_t path_rows = 241;

std::vector<double> path_times()
{
    range_walk walk({*parse_decimal("0"), *parse_decimal("24"), *parse_decimal("0.1")});
    std::vector<double> times;
    for (std::uint64_t i = 0; i < path_rows; ++i, walk.advance())
        times.push_back(range_value(walk.text()));
    return times;
}

solar::tracking path_code(const request& wanted)
{
    const auto& codes = wanted.ranges.codes;
    bool fixed = std::find(codes.begin(), codes.end(), solar::tracking::fix) != codes.end();
    return fixed ? solar::tracking::fix : codes.front();
}

bool draws_surface(const request& wanted)
{
    return path_code(wanted) == solar::tracking::fix && wanted.ranges.tilt > 0;
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }
double degrees(double radians) { return radians * 180 / std::numbers::pi; }

// Where the sun is behind a fixed surface of `tilt` degrees facing `azimuth` (from due
// south, west positive), at the sun's azimuth `sun_azimuth`: the altitudes from `low` to
// `high` (none when low > high). The plane of the surface meets the sky in a great
// circle: with P = sin(tilt) cos(sun azimuth - azimuth) and Q = cos(tilt), the sun at
// altitude a is behind the plane where P cos a + Q sin a < 0, that is below
// atan(-P / Q) for a surface that faces up (Q > 0) and above it for one that faces down.
struct altitudes {
    double low = 1;
    double high = 0;
};

altitudes behind_surface(double tilt, double azimuth, double sun_azimuth)
{
    double p = std::sin(radians(tilt)) * std::cos(radians(sun_azimuth - azimuth));
    double q = std::cos(radians(tilt));
    if (q == 0)
        return p < 0 ? altitudes{0, 90} : altitudes{};
    double edge = degrees(std::atan(-p / q));
    if (q > 0)
        return edge > 0 ? altitudes{0, edge} : altitudes{};
    return {std::max(edge, 0.0), 90};
}

// A point of the sky as the chart places it: `across` is the azimuth measured from the
// direction the noon sun mostly stands in (due south for a site north of the equator,
// due north for one south of it), east negative, so that east is left and west right.
struct sky_point {
    double across = 0;
    double altitude = 0;
    bool known = false; // the azimuth is defined
};

double across_of(double south_azimuth, bool southern)
{
    if (!southern)
        return south_azimuth;
    return south_azimuth > 0 ? 180 - south_azimuth : -180 - south_azimuth;
}

// The same turn, back (it is its own inverse).
double south_azimuth_of(double across, bool southern) { return across_of(across, southern); }

struct day_curve {
    path_day day;
    double declination = 0; // degrees
    std::vector<sky_point> points;
};

struct hour_point {
    double order = 0; // the declination (solar hours) or the day (clock hours)
    sky_point at;
};

// The stretches of `points` to draw: the points above the horizon and their neighbours
// below it (the clip cuts the line at the horizon), broken where the azimuth is not
// known or jumps by more than 90 degrees: across the chart's edge, or past the zenith,
// where a line between the two would be no place the sun passes.
template <typename Draw> void each_piece(const std::vector<sky_point>& points, Draw draw)
{
    auto above = [&](std::size_t i) {
        return i < points.size() && points[i].known && points[i].altitude >= 0;
    };
    std::vector<sky_point> piece;
    bool any_above = false;
    auto finish = [&] {
        if (piece.size() > 1 && any_above)
            draw(piece);
        piece.clear();
        any_above = false;
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const sky_point& p = points[i];
        bool kept = p.known && (above(i) || (i > 0 && above(i - 1)) || above(i + 1));
        if (!kept) {
            finish();
            continue;
        }
        if (!piece.empty() && std::fabs(p.across - piece.back().across) > 90)
            finish();
        piece.push_back(p);
        any_above = any_above || above(i);
    }
    finish();
}

// Colours from the low sun of winter (blue) to the high sun of summer (red).
std::string ramp_colour(double share)
{
    static constexpr std::array<std::array<double, 3>, 3> stops = {
        {{33, 102, 172}, {142, 68, 173}, {214, 96, 77}}};
    double at = std::clamp(share, 0.0, 1.0) * 2;
    auto i = static_cast<std::size_t>(std::min(at, 1.0));
    double t = at - static_cast<double>(i);
    char text[8];
    auto channel = [&](std::size_t c) {
        return static_cast<int>(std::lround(stops[i][c] + (stops[i + 1][c] - stops[i][c]) * t));
    };
    static constexpr char hex[] = "0123456789abcdef";
    text[0] = '#';
    for (std::size_t c = 0; c < 3; ++c) {
        int v = channel(c);
        text[1 + 2 * c] = hex[v / 16];
        text[2 + 2 * c] = hex[v % 16];
    }
    return {text, 7};
}

// Labels placed where they overlap none placed before: the first free one of a few
// places around a point.
class label_places {
public:
    struct box {
        double left, top, right, bottom;
    };

    bool free(const box& b) const
    {
        return std::none_of(boxes_.begin(), boxes_.end(), [&](const box& o) {
            return b.left < o.right && o.left < b.right && b.top < o.bottom && o.top < b.bottom;
        });
    }
    void take(const box& b) { boxes_.push_back(b); }

private:
    std::vector<box> boxes_;
};

struct page_frame {
    double left = 70;
    double right = 0;
    double top = 86;
    double bottom = 0;
    double legend_left = 0;
};

class sun_path_drawing {
public:
    struct facts {
        const request& wanted;
        const std::vector<day_curve>& curves;
        const std::vector<std::vector<hour_point>>& hours; // by the hour
        bool clock;
        bool southern;
        bool closed_hours; // the hour lines go round the year
    };

    sun_path_drawing(svg_document& svg, const facts& f)
        : svg_(svg), f_(f), size_(f.wanted.chart.size.value_or(sun_path_size))
    {
        page_.right = size_.width - 230;
        page_.bottom = size_.height - 78;
        page_.legend_left = size_.width - 205;
        reach_ = reach();
        x_ = {-reach_, reach_, page_.left, page_.right};
        y_ = {0, 90, page_.bottom, page_.top};
    }

    void draw()
    {
        svg_.open(size_, "class=\"chart sunpath\" data-chart=\"sunpath\"", title(), description());
        svg_.put("<defs>\n<clipPath id=\"sky\">");
        sky_rect("");
        svg_.put("</clipPath>\n</defs>\n");
        draw_grid();
        if (draws_surface(f_.wanted))
            draw_surface();
        draw_hour_lines();
        draw_curves();
        draw_frame();
        draw_titles();
        draw_legend();
        svg_.close();
    }

private:
    // How far the axis reaches each way from its middle: a multiple of 15 degrees from
    // 90 to 180, the least that holds the sun above the horizon.
    double reach() const
    {
        double widest = 0;
        for (const day_curve& curve : f_.curves)
            for (const sky_point& p : curve.points)
                if (p.known && p.altitude >= 0)
                    widest = std::max(widest, std::fabs(p.across));
        return std::clamp(std::ceil(widest / 15 - 1e-9) * 15, 90.0, 180.0);
    }

    void sky_rect(std::string_view attributes)
    {
        svg_.rect(page_.left, page_.top, page_.right - page_.left, page_.bottom - page_.top,
                  attributes);
    }

    std::string latitude_text() const
    {
        return "latitude " + shown(f_.wanted.ranges.latitude) + "\u00b0";
    }

    std::string title() const
    {
        std::string words = "Sun path at " + latitude_text();
        if (f_.clock)
            words += ", longitude " + shown(*f_.wanted.longitude) + "\u00b0, " +
                     offset_text(*f_.wanted.utc_offset);
        return words;
    }

    std::string hours_text() const
    {
        return f_.clock ? "hour lines in clock time (standard time " +
                              offset_text(*f_.wanted.utc_offset) +
                              "): the figure-eights of the equation of time"
                        : "hour lines in solar time";
    }

    std::string surface_text() const
    {
        return "fixed surface: tilt " + shown(f_.wanted.ranges.tilt) + "\u00b0, azimuth " +
               shown(f_.wanted.ranges.azimuth) +
               "\u00b0 (0 due south, east negative); the sky behind it shaded";
    }

    std::string x_title() const
    {
        if (f_.wanted.azimuth_north)
            return "the sun's compass bearing (degrees: 0 north, 90 east, 180 south, 270 west)";
        return "the sun's azimuth (degrees from due south, east negative, west positive)";
    }

    std::string description() const
    {
        std::string words = "Sun path diagram drawn by solar-table: the sun's altitude against "
                            "its azimuth at " +
                            latitude_text() + ", from east through " +
                            (f_.southern ? "north" : "south") + " to west, on ";
        for (std::size_t i = 0; i < f_.curves.size(); ++i)
            words += (i == 0 ? "" : ", ") + f_.curves[i].day.label;
        words += "; " + hours_text() + ".";
        if (draws_surface(f_.wanted))
            words += " The " + surface_text() + ".";
        return words;
    }

    std::string axis_label(double across) const
    {
        double south = south_azimuth_of(across, f_.southern);
        double shown_value = f_.wanted.azimuth_north ? solar::bearing_from_south(south) : south;
        if (!f_.wanted.azimuth_north && f_.southern && across == 0)
            shown_value = 180;
        return shown(shown_value + 0.0) + "\u00b0";
    }

    std::string compass(double across) const
    {
        static constexpr const char* names[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
        double bearing = solar::bearing_from_south(south_azimuth_of(across, f_.southern));
        auto i = static_cast<std::size_t>(std::lround(bearing / 45)) % 8;
        return names[i];
    }

    void draw_grid()
    {
        const char* grid = "class=\"grid\" stroke=\"#dddddd\" stroke-width=\"1\"";
        const char* label = "font-size=\"12\" text-anchor=\"middle\" fill=\"#333333\"";
        // Steps of 15 degrees or more, as far apart as their labels need.
        auto step_for = [&](double room) {
            for (double step : {15.0, 30.0, 45.0, 60.0, 90.0})
                if (x_.at(step) - x_.at(0) >= room)
                    return step;
            return 90.0;
        };
        double step = step_for(text_width("\u2212120\u00b0", 12) + 8);
        for (double across = -std::floor(reach_ / step) * step; across <= reach_ + 1e-9;
             across += step) {
            double x = x_.at(across);
            svg_.line(x, page_.top, x, page_.bottom, grid);
            svg_.line(x, page_.bottom, x, page_.bottom + 5, "stroke=\"#333333\"");
            svg_.text(x, page_.bottom + 18, axis_label(across),
                      std::string("class=\"tick-label x\" ") + label);
        }
        double points = std::max(45.0, step_for(text_width("NW", 12) + 8));
        points = points > 45 ? 90 : 45;
        for (double across = -std::floor(reach_ / points) * points; across <= reach_ + 1e-9;
             across += points)
            svg_.text(x_.at(across), page_.bottom + 34, compass(across),
                      "class=\"tick-label compass\" font-size=\"12\" font-weight=\"bold\" "
                      "text-anchor=\"middle\" fill=\"#111111\"");
        for (int altitude = 0; altitude <= 90; altitude += 15) {
            double y = y_.at(altitude);
            svg_.line(page_.left, y, page_.right, y, grid);
            svg_.line(page_.left - 5, y, page_.left, y, "stroke=\"#333333\"");
            svg_.text(page_.left - 8, y + 4, shown(altitude) + "\u00b0",
                      "class=\"tick-label altitude\" font-size=\"12\" text-anchor=\"end\" "
                      "fill=\"#333333\"");
        }
    }

    void path_of(const std::vector<sky_point>& points, bool closed)
    {
        svg_.move_to(x_.at(points.front().across), y_.at(points.front().altitude));
        for (std::size_t i = 1; i < points.size(); ++i)
            svg_.line_to(x_.at(points[i].across), y_.at(points[i].altitude));
        if (closed)
            svg_.close_subpath();
    }

    // Where the sun is behind the surface, from the geometry: the shaded part of the
    // sky at each azimuth, sampled every half degree and where the plane of the surface
    // meets the horizon, and its edge, which is the plane itself.
    void draw_surface()
    {
        double tilt = f_.wanted.ranges.tilt;
        double azimuth = f_.wanted.ranges.azimuth;
        std::vector<double> samples;
        for (double across = -reach_; across <= reach_ + 1e-9; across += 0.5)
            samples.push_back(across);
        for (double side : {-90.0, 90.0}) {
            double south = azimuth + side;
            south = south > 180 ? south - 360 : south <= -180 ? south + 360 : south;
            double across = across_of(south, f_.southern);
            for (double nudge : {-1e-7, 1e-7})
                if (std::fabs(across + nudge) < reach_)
                    samples.push_back(across + nudge);
        }
        std::sort(samples.begin(), samples.end());
        std::vector<std::vector<sky_point>> outlines;
        std::vector<sky_point> low;
        std::vector<sky_point> high;
        auto finish = [&] {
            if (!low.empty()) {
                std::vector<sky_point> outline = low;
                outline.insert(outline.end(), high.rbegin(), high.rend());
                outlines.push_back(std::move(outline));
            }
            low.clear();
            high.clear();
        };
        for (double across : samples) {
            altitudes shade = behind_surface(tilt, azimuth, south_azimuth_of(across, f_.southern));
            if (shade.low > shade.high) {
                finish();
                continue;
            }
            low.push_back({across, shade.low, true});
            high.push_back({across, shade.high, true});
        }
        finish();
        svg_.begin_path("class=\"behind-surface\" fill=\"#b00020\" fill-opacity=\"0.10\" "
                        "stroke=\"none\"");
        for (const auto& outline : outlines)
            path_of(outline, true);
        svg_.end_path();
        // The edge: the outline but for its stretches along the horizon and the zenith.
        svg_.begin_path("class=\"curve surface-edge\" fill=\"none\" stroke=\"#b00020\" "
                        "stroke-width=\"1.6\"");
        for (const auto& outline : outlines)
            edge_of(outline);
        svg_.end_path();
    }

    void edge_of(const std::vector<sky_point>& outline)
    {
        bool drawing = false;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const sky_point& a = outline[i];
            const sky_point& b = outline[(i + 1) % outline.size()];
            // (A vertical surface's plane reaches the zenith to within a rounding.)
            constexpr double top = 90 - 1e-6;
            bool along =
                (a.altitude <= 0 && b.altitude <= 0) || (a.altitude >= top && b.altitude >= top);
            if (along) {
                drawing = false;
                continue;
            }
            if (!drawing)
                svg_.move_to(x_.at(a.across), y_.at(a.altitude));
            svg_.line_to(x_.at(b.across), y_.at(b.altitude));
            drawing = true;
        }
    }

    // Each hour line: the points in order of declination (solar time) or of the day
    // (clock time, round the year), labelled at its highest point.
    void draw_hour_lines()
    {
        for (std::size_t hour = 0; hour < f_.hours.size(); ++hour) {
            std::vector<hour_point> line = f_.hours[hour];
            if (line.empty())
                continue;
            std::stable_sort(
                line.begin(), line.end(),
                [](const hour_point& a, const hour_point& b) { return a.order < b.order; });
            std::vector<sky_point> points;
            for (const hour_point& p : line)
                points.push_back(p.at);
            if (f_.closed_hours)
                points.push_back(points.front());
            std::string attributes =
                "class=\"curve hour-line\" data-hour=\"" + std::to_string(hour) +
                "\" fill=\"none\" stroke=\"#555555\" clip-path=\"url(#sky)\" " +
                (f_.clock ? "stroke-width=\"1.1\"" : "stroke-width=\"1\" stroke-dasharray=\"4 3\"");
            bool any = false;
            each_piece(points, [&](const std::vector<sky_point>& piece) {
                if (!any)
                    svg_.begin_path(attributes);
                any = true;
                path_of(piece, false);
            });
            if (!any)
                continue;
            svg_.end_path();
            hour_labels_.push_back({hour, highest(points)});
        }
    }

    static sky_point highest(const std::vector<sky_point>& points)
    {
        sky_point top;
        top.altitude = -1000;
        for (const sky_point& p : points)
            if (p.known && p.altitude > top.altitude)
                top = p;
        return top;
    }

    void draw_curves()
    {
        double sign = f_.southern ? -1 : 1;
        for (const day_curve& curve : f_.curves) {
            std::string colour = ramp_colour((sign * curve.declination + 23.45) / 46.9);
            std::string attributes =
                "class=\"curve sunpath\" " + attribute("data-day", shown(curve.day.day)) + " ";
            if (!curve.day.key.empty())
                attributes += attribute("data-date", curve.day.key) + " ";
            attributes += "fill=\"none\" stroke=\"" + colour +
                          "\" stroke-width=\"2.2\" stroke-linejoin=\"round\" "
                          "clip-path=\"url(#sky)\"";
            bool any = false;
            each_piece(curve.points, [&](const std::vector<sky_point>& piece) {
                if (!any)
                    svg_.begin_path(attributes);
                any = true;
                path_of(piece, false);
            });
            if (!any) {
                below_.push_back(curve.day.label);
                continue;
            }
            svg_.end_path();
            day_labels_.push_back({curve.day.label, colour, curve.points});
        }
        draw_labels();
    }

    // The hour labels above the highest point of each line, then each day's label on its
    // curve (the halo breaks the line there), at the highest point where it fits the
    // chart and is free of the labels placed before.
    void draw_labels()
    {
        const char* halo = "stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\" "
                           "stroke-linejoin=\"round\"";
        for (const auto& [hour, at] : hour_labels_) {
            std::string words = std::to_string(hour);
            double width = text_width(words, 11);
            double x = std::clamp(x_.at(at.across), page_.left + width / 2 + 2,
                                  page_.right - width / 2 - 2);
            double y = y_.at(at.altitude) - 10;
            places_.take({x - width / 2 - 2, y - 10, x + width / 2 + 2, y + 3});
            svg_.text(x, y, words,
                      "class=\"hour-label\" data-hour=\"" + std::to_string(hour) +
                          "\" font-size=\"11\" text-anchor=\"middle\" fill=\"#333333\" " + halo);
        }
        for (const day_label& label : day_labels_) {
            double width = text_width(label.words, 11);
            // On the curve, or else just above it.
            auto box_at = [&](const sky_point& p, double rise) {
                double x = x_.at(p.across);
                double y = y_.at(p.altitude) - rise;
                return label_places::box{x - width / 2 - 2, y - 7, x + width / 2 + 2, y + 6};
            };
            std::vector<sky_point> tries;
            for (const sky_point& p : label.curve)
                if (p.known && p.altitude >= 0)
                    tries.push_back(p);
            std::stable_sort(
                tries.begin(), tries.end(),
                [](const sky_point& a, const sky_point& b) { return a.altitude > b.altitude; });
            label_places::box chosen = box_at(tries.front(), 0);
            bool found = false;
            for (double rise : {0.0, 9.0}) {
                for (const sky_point& p : tries) {
                    label_places::box b = box_at(p, rise);
                    if (b.left >= page_.left && b.right <= page_.right && b.top >= page_.top &&
                        b.bottom <= page_.bottom && places_.free(b)) {
                        chosen = b;
                        found = true;
                        break;
                    }
                }
                if (found)
                    break;
            }
            places_.take(chosen);
            svg_.rect(chosen.left, chosen.top, chosen.right - chosen.left,
                      chosen.bottom - chosen.top,
                      "class=\"label-back\" fill=\"#ffffff\" fill-opacity=\"0.85\" rx=\"2\"");
            svg_.text((chosen.left + chosen.right) / 2, chosen.top + 11, label.words,
                      "class=\"day-label\" font-size=\"11\" font-weight=\"bold\" "
                      "text-anchor=\"middle\" fill=\"" +
                          label.colour + "\"");
        }
    }

    void draw_frame()
    {
        std::string attributes =
            "class=\"plot-area\" data-panel=\"sky\" data-x-low=\"" + number_text(-reach_) +
            "\" data-x-high=\"" + number_text(reach_) + "\" data-x-unit=\"" +
            (f_.southern ? "degrees from due north, east negative"
                         : "degrees from due south, east negative") +
            "\" data-y-low=\"0\" data-y-high=\"90\" data-y-unit=\"degrees of altitude\" "
            "fill=\"none\" stroke=\"#333333\" stroke-width=\"1\"";
        sky_rect(attributes);
    }

    void draw_titles()
    {
        double room = size_.width - page_.left - 10;
        svg_.text(page_.left, 30, fitted({title(), "Sun path at " + latitude_text()}, room, 18),
                  "class=\"title\" font-size=\"18\" font-weight=\"bold\" fill=\"#111111\"");
        std::string hours = f_.clock ? "hour lines in clock time" : "hour lines in solar time";
        svg_.text(page_.left, 50,
                  fitted({"The sun's altitude against its azimuth; " + hours_text(),
                          "The sun's altitude against its azimuth; " + hours, hours},
                         room, 13),
                  "class=\"subtitle\" font-size=\"13\" fill=\"#333333\"");
        if (draws_surface(f_.wanted))
            svg_.text(
                page_.left, 68,
                fitted({surface_text(),
                        "fixed surface: tilt " + shown(f_.wanted.ranges.tilt) + "\u00b0, azimuth " +
                            shown(f_.wanted.ranges.azimuth) + "\u00b0; the sky behind it shaded",
                        "tilt " + shown(f_.wanted.ranges.tilt) + "\u00b0, azimuth " +
                            shown(f_.wanted.ranges.azimuth) + "\u00b0"},
                       room, 13),
                "class=\"subtitle\" font-size=\"13\" fill=\"#333333\"");
        std::string axis = f_.wanted.azimuth_north ? "compass bearing (degrees)"
                                                   : "azimuth (degrees from due south)";
        svg_.text((page_.left + page_.right) / 2, page_.bottom + 58,
                  fitted({x_title(), axis}, page_.right - page_.left + 100, 13),
                  "class=\"axis-title x\" font-size=\"13\" text-anchor=\"middle\" "
                  "fill=\"#111111\"");
        double middle = (page_.top + page_.bottom) / 2;
        svg_.text(24, middle, "altitude (degrees)",
                  "font-size=\"13\" text-anchor=\"middle\" fill=\"#111111\" transform=\"rotate(-90 "
                  "24 " +
                      number_text(std::round(middle * 10) / 10) + ")\"");
    }

    void draw_legend()
    {
        svg_.open_group("class=\"legend\"");
        chart_legend key(svg_, page_.legend_left, page_.top + 8,
                         size_.width - page_.legend_left - 10);
        if (!day_labels_.empty())
            key.entry("day-path",
                      f_.wanted.chart.default_days
                          ? "the sun's path on the 21st of the month, labelled with the dates"
                          : "the sun's path on each day, labelled",
                      [&](double x, double y) {
                          svg_.line(x, y, x + 28, y,
                                    "stroke=\"" + ramp_colour(0.5) + "\" stroke-width=\"2.2\"");
                      });
        if (!hour_labels_.empty())
            key.entry("hour-line",
                      f_.clock ? "the sun at each whole hour of clock time, labelled with the hour"
                               : "the sun at each whole hour of solar time, labelled with the hour",
                      [&](double x, double y) {
                          svg_.line(x, y, x + 28, y,
                                    f_.clock ? "stroke=\"#555555\" stroke-width=\"1.1\""
                                             : "stroke=\"#555555\" stroke-width=\"1\" "
                                               "stroke-dasharray=\"4 3\"");
                      });
        if (draws_surface(f_.wanted)) {
            key.entry("behind", "the sun behind the surface (incidence above 90\u00b0)",
                      [&](double x, double y) {
                          svg_.rect(x, y - 7, 28, 14, "fill=\"#b00020\" fill-opacity=\"0.10\"");
                      });
            key.entry("surface-edge", "incidence 90\u00b0: the plane of the surface",
                      [&](double x, double y) {
                          svg_.line(x, y, x + 28, y, "stroke=\"#b00020\" stroke-width=\"1.6\"");
                      });
        }
        if (!below_.empty()) {
            std::string words = "Not drawn, as the sun stays below the horizon: ";
            // Each date kept on one line.
            for (std::size_t i = 0; i < below_.size(); ++i) {
                std::string label = below_[i];
                for (std::size_t at = label.find(' '); at != std::string::npos;
                     at = label.find(' ', at))
                    label.replace(at, 1, "\u00a0");
                words += (i == 0 ? "" : ", ") + label;
            }
            key.note("below", words + ".");
        }
        svg_.close_group();
    }

    struct day_label {
        std::string words;
        std::string colour;
        const std::vector<sky_point>& curve;
    };

    svg_document& svg_;
    const facts& f_;
    chart_size size_;
    page_frame page_;
    double reach_ = 180;
    scale x_;
    scale y_;
    std::vector<std::pair<std::size_t, sky_point>> hour_labels_;
    std::vector<day_label> day_labels_;
    std::vector<std::string> below_;
    label_places places_;
};

class sun_path_writer final : public row_writer {
public:
    sun_path_writer(output& out, const request& wanted)
        : out_(out), wanted_(wanted), days_(path_days(wanted)), clock_(wanted.ranges.frame.clock),
          southern_(wanted.ranges.latitude < 0), hours_(24)
    {
    }

    void begin() override {}

    void row(const table_row& row) override
    {
        sky_point at;
        at.altitude = runtime::store_real4(row.sun.altitude);
        at.known = row.sun.azimuth_known;
        if (at.known)
            at.across = across_of(runtime::store_real4(row.sun.azimuth), southern_);
        if (row.clock) {
            hours_[static_cast<std::size_t>(row.clock_time) % 24].push_back({hour_order_, at});
            hour_order_ += 1;
            return;
        }
        if (rows_ % path_rows == 0) {
            curves_.push_back(
                {days_[curves_.size()],
                 solar::display_degrees(row.results.declination, row.results.deg_to_rad),
                 {}});
            curves_.back().points.reserve(path_rows);
        }
        ++rows_;
        day_curve& curve = curves_.back();
        curve.points.push_back(at);
        float time = row.input.solar_time;
        if (!clock_ && time == std::floor(time) && time < 24)
            hours_[static_cast<std::size_t>(time)].push_back({curve.declination, at});
    }

    void end() override
    {
        svg_document svg(out_);
        sun_path_drawing::facts facts{wanted_, curves_,   hours_,
                                      clock_,  southern_, clock_ && wanted_.chart.default_days};
        sun_path_drawing(svg, facts).draw();
    }

private:
    output& out_;
    const request& wanted_;
    std::vector<path_day> days_;
    bool clock_;
    bool southern_;
    std::vector<day_curve> curves_;
    std::vector<std::vector<hour_point>> hours_;
    std::uint64_t rows_ = 0;
    double hour_order_ = 0;
};

} // namespace

source_table sun_path_sources(const request& wanted)
{
    const range_table& site = wanted.ranges;
    source_table table;
    table.declination = site.frame.declination;
    solar::tracking code = path_code(wanted);
    auto source_of = [&](const path_day& day, double time) {
        row_source source;
        source.time = time;
        source.latitude = site.latitude;
        source.day = day.day;
        source.tilt = site.tilt;
        source.azimuth = site.azimuth;
        source.date_serial = day.serial;
        source.dated = day.dated;
        source.code = code;
        return source;
    };
    std::vector<double> times = path_times();
    for (const path_day& day : path_days(wanted))
        for (double time : times)
            table.rows.push_back(source_of(day, time));
    if (!site.frame.clock)
        return table;
    for (const path_day& day : hour_days(wanted)) {
        for (int hour = 0; hour < 24; ++hour) {
            row_source source = source_of(day, hour);
            source.clock = true;
            source.longitude = *wanted.longitude;
            source.utc_offset = *wanted.utc_offset;
            table.rows.push_back(source);
        }
    }
    return table;
}

std::unique_ptr<row_writer> make_sun_path_writer(output& out, const request& wanted)
{
    return std::make_unique<sun_path_writer>(out, wanted);
}

} // namespace table
