#include "table/chart/sun_path_drawing.hpp"

#include "solar/sun.hpp"
#include "table/chart/axes.hpp"
#include "table/chart/page.hpp"
#include "table/chart/style.hpp"
#include "zones/zone.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace table::chart {

namespace {

bool draws_surface(const chart_request& wanted)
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

class sun_path_drawing {
public:
    sun_path_drawing(svg_document& svg, const sun_path_facts& f)
        : svg_(svg), f_(f), page_(svg, layout_of(f.wanted.chart.size.value_or(sun_path_size))),
          sky_{page_.layout().top, page_.layout().bottom}, reach_(reach())
    {
        x_ = {-reach_, reach_, page_.layout().left, page_.layout().right};
        y_ = {0, 90, sky_.bottom, sky_.top};
    }

    void draw()
    {
        page_.open("sunpath", title(), description());
        page_.clips({{"sky", sky_}});
        draw_azimuth_axis();
        draw_compass();
        page_.y_axis(value_ticks({0, 90, 15}, "\u00b0"), y_, "altitude");
        if (draws_surface(f_.wanted))
            draw_surface();
        if (!f_.horizon.points.empty())
            draw_horizon();
        draw_hour_lines();
        draw_curves();
        draw_frame();
        draw_titles();
        draw_legend();
        page_.close();
    }

private:
    struct day_label {
        std::string words;
        std::string colour;
        const std::vector<sky_point>& curve;
    };

    // The sky from the horizon to the zenith, the legend at its right.
    static page_layout layout_of(chart_size size)
    {
        return {size, 70, size.width - 230.0, 86, size.height - 78.0};
    }

    // How far the axis reaches each way from its middle: a multiple of 15 degrees from
    // 90 to 180, the least that holds the sun above the horizon (all round at a pole,
    // where it circles the sky).
    double reach() const
    {
        double widest = 0;
        for (const day_curve& curve : f_.curves) {
            if (level_altitude(curve.points))
                widest = 180;
            for (const sky_point& p : curve.points)
                if (p.known && p.altitude >= 0)
                    widest = std::max(widest, std::fabs(p.across));
        }
        return std::clamp(std::ceil(widest / 15 - 1e-9) * 15, 90.0, 180.0);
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
                     (zoned() ? f_.wanted.ranges.frame.spa.zone->name
                              : offset_text(*f_.wanted.utc_offset));
        return words;
    }

    std::string hours_text() const
    {
        if (zoned())
            return civil_hours() + ": " + joined(zone_offsets(false)) +
                   (saving_offsets().empty() ? ""
                                             : " and, with daylight saving, " + saving_offsets());
        return f_.clock ? "hour lines in clock time (standard time " +
                              offset_text(*f_.wanted.utc_offset) +
                              "): the figure-eights of the equation of time"
                        : "hour lines in solar time";
    }

    // "hour lines in the civil time of Europe/Amsterdam", and the year of the default days.
    std::string civil_hours() const
    {
        std::string words =
            "hour lines in the civil time of " + f_.wanted.ranges.frame.spa.zone->name;
        if (f_.wanted.chart.default_days)
            words += ", " + std::to_string(date_of(f_.wanted.ranges.days.first).year);
        return words;
    }

    std::string saving_offsets() const { return joined(zone_offsets(true)); }

    std::string surface_text() const
    {
        // The surface's azimuth in the convention of the axis under it.
        std::string convention = f_.wanted.azimuth_north ? " (a compass bearing: 0 north, 90 east)"
                                                         : " (0 due south, east negative)";
        return "fixed surface: " + surface_angles() + convention + "; the sky behind it shaded";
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

    // Steps of 15 degrees or more along the azimuth, as far apart as `room` pixels.
    double step_for(double room) const
    {
        for (double step : {15.0, 30.0, 45.0, 60.0, 90.0})
            if (x_.at(step) - x_.at(0) >= room)
                return step;
        return 90.0;
    }

    // The multiples of `step` within the reach of the axis.
    std::vector<double> multiples(double step) const
    {
        std::vector<double> at;
        for (double across = -std::floor(reach_ / step) * step; across <= reach_ + 1e-9;
             across += step)
            at.push_back(across);
        return at;
    }

    void draw_azimuth_axis()
    {
        double step = step_for(text_width("\u2212120\u00b0", style::tick_font.size) + 8);
        for (double across : multiples(step)) {
            double x = x_.at(across);
            page_.x_tick(x, sky_, false, style::tick_attributes());
            page_.tick_label(x, sky_.bottom + 18, axis_label(across), "x");
        }
    }

    // The points of the compass under the degrees, every 45 or 90 degrees.
    void draw_compass()
    {
        double points = std::max(45.0, step_for(text_width("NW", style::tick_font.size) + 8));
        for (double across : multiples(points > 45 ? 90 : 45))
            page_.tick_label(x_.at(across), sky_.bottom + 34, compass(across), "compass",
                             style::compass_font);
    }

    void path_of(const std::vector<sky_point>& points, bool closed)
    {
        svg_.move_to(x_.at(points.front().across), y_.at(points.front().altitude));
        for (std::size_t i = 1; i < points.size(); ++i)
            svg_.line_to(x_.at(points[i].across), y_.at(points[i].altitude));
        if (closed)
            svg_.close_subpath();
    }

    // The azimuths the shade behind the surface is sampled at: every half degree, and
    // just either side of where the plane of the surface meets the horizon.
    std::vector<double> surface_samples() const
    {
        std::vector<double> samples;
        for (double across = -reach_; across <= reach_ + 1e-9; across += 0.5)
            samples.push_back(across);
        for (double side : {-90.0, 90.0}) {
            double south = f_.wanted.ranges.azimuth + side;
            south = south > 180 ? south - 360 : south <= -180 ? south + 360 : south;
            double across = across_of(south, f_.southern);
            for (double nudge : {-1e-7, 1e-7})
                if (std::fabs(across + nudge) < reach_)
                    samples.push_back(across + nudge);
        }
        std::sort(samples.begin(), samples.end());
        return samples;
    }

    // The outlines of the sky behind the surface, from the geometry: each the shade's
    // lower edge from left to right and its upper edge back.
    std::vector<std::vector<sky_point>> surface_outlines() const
    {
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
        double tilt = f_.wanted.ranges.tilt;
        double azimuth = f_.wanted.ranges.azimuth;
        for (double across : surface_samples()) {
            altitudes shade = behind_surface(tilt, azimuth, south_azimuth_of(across, f_.southern));
            if (shade.low > shade.high) {
                finish();
                continue;
            }
            low.push_back({across, shade.low, true});
            high.push_back({across, shade.high, true});
        }
        finish();
        return outlines;
    }

    // The stretches of `points` above the horizon as one path; whether there was any.
    bool draw_pieces(const std::vector<sky_point>& points, const std::string& attributes)
    {
        bool any = false;
        each_piece(points, [&](const std::vector<sky_point>& piece) {
            if (!any)
                svg_.begin_path(attributes);
            any = true;
            path_of(piece, false);
        });
        if (any)
            svg_.end_path();
        return any;
    }

    // Where the sun is behind the surface shaded, and its edge, which is the plane of
    // the surface itself.
    void draw_surface()
    {
        std::vector<std::vector<sky_point>> outlines = surface_outlines();
        svg_.begin_path("class=\"behind-surface\" " + style::shade_attributes(style::alarm) +
                        " stroke=\"none\"");
        for (const auto& outline : outlines)
            path_of(outline, true);
        svg_.end_path();
        // The edge: the outline but for its stretches along the horizon and the zenith.
        svg_.begin_path("class=\"curve surface-edge\" fill=\"none\" " +
                        style::stroke_attributes(style::surface_edge));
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

    // The site's skyline as a silhouette from the bottom of the sky up to it, sampled
    // every half degree across the axis and at each of its points.
    void draw_horizon()
    {
        std::vector<double> samples;
        for (double across = -reach_; across <= reach_ + 1e-9; across += 0.5)
            samples.push_back(across);
        for (const irradiance::horizon_point& p : f_.horizon.points) {
            // (A bearing of 0 to 360 less 180 is its azimuth from due south.)
            double across = across_of(p.azimuth - 180, f_.southern);
            if (std::fabs(across) < reach_)
                samples.push_back(across);
        }
        std::sort(samples.begin(), samples.end());
        double lowest = 0;
        std::vector<sky_point> line;
        for (double across : samples) {
            double bearing = solar::bearing_from_south(south_azimuth_of(across, f_.southern));
            double elevation = irradiance::horizon_elevation(f_.horizon, bearing);
            lowest = std::min(lowest, elevation);
            line.push_back({across, elevation, true});
        }
        svg_.begin_path("class=\"horizon\" fill=\"" + std::string(style::ground) +
                        "\" fill-opacity=\"" + std::string(style::ground_opacity) +
                        "\" stroke=\"none\" clip-path=\"url(#sky)\"");
        svg_.move_to(x_.at(-reach_), y_.at(lowest));
        for (const sky_point& p : line)
            svg_.line_to(x_.at(p.across), y_.at(p.altitude));
        svg_.line_to(x_.at(reach_), y_.at(lowest));
        svg_.close_subpath();
        svg_.end_path();
        svg_.begin_path("class=\"horizon-edge\" fill=\"none\" clip-path=\"url(#sky)\" " +
                        style::stroke_attributes(style::horizon_edge));
        path_of(line, false);
        svg_.end_path();
    }

    // Each hour line: the points in order of declination (solar time) or of the day
    // (clock time, round the year), labelled at its highest point.
    void draw_hour_lines()
    {
        for (const hour_line& hours : f_.hours) {
            std::vector<hour_point> line = hours.points;
            if (line.empty())
                continue;
            std::stable_sort(
                line.begin(), line.end(),
                [](const hour_point& a, const hour_point& b) { return a.order < b.order; });
            std::vector<sky_point> points;
            for (const hour_point& p : line)
                points.push_back(p.at);
            if (hours.closed)
                points.push_back(points.front());
            const style::stroke& stroke = hour_stroke(hours.daylight_saving);
            std::string attributes =
                "class=\"curve hour-line\" data-hour=\"" + std::to_string(hours.hour) + "\"" +
                (zoned() ? " data-offset=\"" + zones::offset_text(hours.offset_seconds) + "\""
                         : std::string()) +
                " fill=\"none\" stroke=\"" + std::string(stroke.colour) +
                "\" clip-path=\"url(#sky)\" " + style::width_attributes(stroke);
            if (draw_pieces(points, attributes)) {
                hour_labels_.push_back({hours.hour, highest(points)});
                saving_drawn_ = saving_drawn_ || hours.daylight_saving;
            }
        }
    }

    // The clock hours of daylight saving are dashed, those of the zone's least offset
    // solid as every clock hour line.
    static constexpr style::stroke saving_hours{style::clock_hours.colour, style::clock_hours.width,
                                                "7 3"};

    const style::stroke& hour_stroke(bool daylight_saving = false) const
    {
        if (daylight_saving)
            return saving_hours;
        return f_.clock ? style::clock_hours : style::solar_hours;
    }

    bool zoned() const { return f_.wanted.ranges.frame.spa.zone != nullptr; }

    // The zone's offsets the hour lines keep, least first ("UTC+01:00 (CET)").
    std::vector<std::string> zone_offsets(bool daylight_saving) const
    {
        std::vector<std::int32_t> seconds;
        for (const hour_line& line : f_.hours)
            if (line.daylight_saving == daylight_saving &&
                std::find(seconds.begin(), seconds.end(), line.offset_seconds) == seconds.end())
                seconds.push_back(line.offset_seconds);
        std::sort(seconds.begin(), seconds.end());
        std::vector<std::string> texts;
        for (std::int32_t offset : seconds)
            texts.push_back(abbreviation_of(offset) + "UTC" + zones::offset_text(offset) +
                            (abbreviation_of(offset).empty() ? "" : ")"));
        return texts;
    }

    // "CET (" for an offset the zone names so; "" for one it names by the numbers.
    std::string abbreviation_of(std::int32_t offset) const
    {
        const zones::zone& zone = *f_.wanted.ranges.frame.spa.zone;
        const zones::offset* named = zone.before.seconds == offset ? &zone.before : nullptr;
        for (const zones::transition& t : zone.transitions)
            if (t.now.seconds == offset)
                named = &t.now;
        std::string words = named ? std::string(zones::abbreviation_of(*named)) : "";
        bool letters = !words.empty() && std::isalpha(static_cast<unsigned char>(words[0]));
        return letters ? words + " (" : "";
    }

    static std::string joined(const std::vector<std::string>& words)
    {
        std::string text;
        for (std::size_t i = 0; i < words.size(); ++i)
            text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
        return text;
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
            std::string colour = style::ramp((sign * curve.declination + 23.45) / 46.9);
            std::string attributes =
                "class=\"curve sunpath\" " + attribute("data-day", shown(curve.day.day)) + " ";
            if (!curve.day.key.empty())
                attributes += attribute("data-date", curve.day.key) + " ";
            attributes += "fill=\"none\" " +
                          style::stroke_attributes({colour, style::curve_width}) +
                          " stroke-linejoin=\"round\" clip-path=\"url(#sky)\"";
            if (draw_pieces(curve.points, attributes)) {
                day_labels_.push_back({curve.day.label, colour, curve.points});
                paths_drawn_ = true;
            } else if (std::optional<double> altitude = level_altitude(curve.points))
                draw_level_course(curve, *altitude, colour);
            else
                below_.push_back(curve.day.label);
        }
        draw_labels();
    }

    // At a pole the sun's azimuth is undefined (every way is south, or north) and it
    // circles the sky at one altitude all day: a day whose sun is up with no azimuth
    // known, at the mean of its altitudes (they differ by the declination's change in a
    // day, a few ten-thousandths of a degree).
    static std::optional<double> level_altitude(const std::vector<sky_point>& points)
    {
        double sum = 0;
        std::size_t count = 0;
        for (const sky_point& p : points) {
            if (p.known || p.altitude < 0)
                continue;
            sum += p.altitude;
            ++count;
        }
        if (count == 0)
            return std::nullopt;
        return sum / static_cast<double>(count);
    }

    // The level course across the whole axis, dashed, labelled as a day's path is.
    void draw_level_course(const day_curve& curve, double altitude, const std::string& colour)
    {
        std::vector<sky_point>& level = level_courses_.emplace_back();
        for (double across : multiples(15))
            level.push_back({across, altitude, true});
        std::string attributes =
            "class=\"curve sunpath level-course\" " + attribute("data-day", shown(curve.day.day)) +
            " " + (curve.day.key.empty() ? "" : attribute("data-date", curve.day.key) + " ") +
            attribute("data-altitude", number_text(altitude)) + " fill=\"none\" " +
            style::stroke_attributes({colour, style::pole_line.width, style::pole_line.dashes}) +
            " clip-path=\"url(#sky)\"";
        svg_.begin_path(attributes);
        path_of(level, false);
        svg_.end_path();
        day_labels_.push_back(
            {curve.day.label + ": " + shown(std::round(altitude * 10) / 10) + "\u00b0 all day",
             colour, level});
    }

    // The hour labels above the highest point of each line, then each day's label on its
    // curve (the halo breaks the line there).
    void draw_labels()
    {
        for (const auto& [hour, at] : hour_labels_)
            draw_hour_label(hour, at);
        for (const day_label& label : day_labels_)
            draw_day_label(label);
    }

    void draw_hour_label(std::size_t hour, const sky_point& at)
    {
        const page_layout& page = page_.layout();
        std::string words = std::to_string(hour);
        double width = text_width(words, style::hour_font.size);
        double x =
            std::clamp(x_.at(at.across), page.left + width / 2 + 2, page.right - width / 2 - 2);
        double y = y_.at(at.altitude) - 10;
        places_.take({x - width / 2 - 2, y - 10, x + width / 2 + 2, y + 3});
        std::string halo = style::stroke_attributes(style::halo) +
                           " paint-order=\"stroke\" stroke-linejoin=\"round\"";
        svg_.text(x, y, words,
                  "class=\"hour-label\" data-hour=\"" + std::to_string(hour) + "\" " +
                      style::font_attributes(style::hour_font) + " " + halo);
    }

    // A day's label at the highest point of its curve where it fits the chart and is
    // free of the labels placed before, on the curve or else just above it.
    label_places::box day_label_box(const day_label& label) const
    {
        double width = text_width(label.words, style::day_font.size);
        auto box_at = [&](const sky_point& p, double rise) {
            double x = x_.at(p.across);
            double y = y_.at(p.altitude) - rise;
            return label_places::box{x - width / 2 - 2, y - 7, x + width / 2 + 2, y + 6};
        };
        std::vector<sky_point> tries;
        for (const sky_point& p : label.curve)
            if (p.known && p.altitude >= 0)
                tries.push_back(p);
        std::stable_sort(tries.begin(), tries.end(), [](const sky_point& a, const sky_point& b) {
            return a.altitude > b.altitude;
        });
        const page_layout& page = page_.layout();
        for (double rise : {0.0, 9.0}) {
            for (const sky_point& p : tries) {
                label_places::box b = box_at(p, rise);
                if (b.left >= page.left && b.right <= page.right && b.top >= page.top &&
                    b.bottom <= page.bottom && places_.free(b))
                    return b;
            }
        }
        return box_at(tries.front(), 0);
    }

    void draw_day_label(const day_label& label)
    {
        label_places::box chosen = day_label_box(label);
        places_.take(chosen);
        svg_.rect(chosen.left, chosen.top, chosen.right - chosen.left, chosen.bottom - chosen.top,
                  "class=\"label-back\" fill=\"" + std::string(style::page) + "\" fill-opacity=\"" +
                      std::string(style::label_back_opacity) + "\" rx=\"2\"");
        style::font type = style::day_font;
        type.colour = label.colour;
        svg_.text((chosen.left + chosen.right) / 2, chosen.top + 11, label.words,
                  "class=\"day-label\" " + style::font_attributes(type));
    }

    void draw_frame()
    {
        page_.frame(sky_, {"sky", -reach_, reach_,
                           f_.southern ? "degrees from due north, east negative"
                                       : "degrees from due south, east negative",
                           0, 90, "degrees of altitude", std::nullopt});
    }

    std::string surface_angles() const
    {
        double azimuth = f_.wanted.ranges.azimuth;
        if (f_.wanted.azimuth_north)
            azimuth = solar::bearing_from_south(azimuth);
        return "tilt " + shown(f_.wanted.ranges.tilt) + "\u00b0, azimuth " + shown(azimuth) +
               "\u00b0";
    }

    void draw_titles()
    {
        double room = page_.layout().caption_width();
        page_.title(
            30, fitted({title(), "Sun path at " + latitude_text()}, room, style::title_font.size));
        std::string hours = zoned()    ? civil_hours()
                            : f_.clock ? "hour lines in clock time"
                                       : "hour lines in solar time";
        page_.subtitle(50, fitted({"The sun's altitude against its azimuth; " + hours_text(),
                                   "The sun's altitude against its azimuth; " + hours, hours},
                                  room, style::subtitle_font.size));
        if (draws_surface(f_.wanted))
            page_.subtitle(
                68, fitted({surface_text(),
                            "fixed surface: " + surface_angles() + "; the sky behind it shaded",
                            surface_angles()},
                           room, style::subtitle_font.size));
        std::string axis = f_.wanted.azimuth_north ? "compass bearing (degrees)"
                                                   : "azimuth (degrees from due south)";
        page_.x_title(sky_.bottom + 58, {x_title(), axis});
        page_.y_title(24, sky_.middle(), "altitude (degrees)");
    }

    void draw_legend()
    {
        chart_legend key = page_.legend(sky_);
        if (paths_drawn_)
            key.line_entry("day-path",
                           f_.wanted.chart.default_days
                               ? "the sun's path on the 21st of the month, labelled with the dates"
                               : "the sun's path on each day, labelled",
                           {style::ramp(0.5), style::curve_width});
        if (!hour_labels_.empty() && zoned()) {
            key.line_entry("hour-line",
                           "the sun at each whole hour of " + joined(zone_offsets(false)) +
                               ", labelled with the hour",
                           hour_stroke());
            if (saving_drawn_)
                key.line_entry("hour-line-saving",
                               "the same in daylight saving time, " + saving_offsets(),
                               hour_stroke(true));
        } else if (!hour_labels_.empty()) {
            key.line_entry("hour-line",
                           f_.clock
                               ? "the sun at each whole hour of clock time, labelled with the hour"
                               : "the sun at each whole hour of solar time, labelled with the hour",
                           hour_stroke());
        }
        if (draws_surface(f_.wanted)) {
            key.shade_entry("behind", "the sun behind the surface (incidence above 90\u00b0)",
                            style::alarm);
            key.line_entry("surface-edge", "incidence 90\u00b0: the plane of the surface",
                           style::surface_edge);
        }
        if (!f_.horizon.points.empty())
            key.entry("horizon", "the site's horizon", [&](double x, double y) {
                svg_.rect(x, y - 7, 28, 14,
                          "fill=\"" + std::string(style::ground) + "\" fill-opacity=\"" +
                              std::string(style::ground_opacity) + "\"");
            });
        if (!level_courses_.empty())
            key.line_entry("level-course",
                           "at the pole the sun's azimuth is undefined and its altitude the same "
                           "all day: a level line at that altitude",
                           {style::ramp(0.5), style::pole_line.width, style::pole_line.dashes});
        if (!below_.empty())
            key.note("below", below_words());
        key.close();
    }

    std::string below_words() const
    {
        std::string words = "Not drawn, as the sun stays below the horizon: ";
        // Each date kept on one line.
        for (std::size_t i = 0; i < below_.size(); ++i) {
            std::string label = below_[i];
            for (std::size_t at = label.find(' '); at != std::string::npos;
                 at = label.find(' ', at))
                label.replace(at, 1, "\u00a0");
            words += (i == 0 ? "" : ", ") + label;
        }
        return words + ".";
    }

    svg_document& svg_;
    const sun_path_facts& f_;
    chart_page page_;
    band sky_;
    double reach_ = 180;
    scale x_;
    scale y_;
    std::vector<std::pair<std::size_t, sky_point>> hour_labels_;
    bool saving_drawn_ = false; // an hour line of daylight saving time
    std::vector<day_label> day_labels_;
    std::vector<std::string> below_;
    std::deque<std::vector<sky_point>> level_courses_; // the labels refer to them
    bool paths_drawn_ = false;
    label_places places_;
};

} // namespace

void draw_sun_path(svg_document& svg, const sun_path_facts& facts)
{
    sun_path_drawing(svg, facts).draw();
}

} // namespace table::chart
