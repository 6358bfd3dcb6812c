#include "irradiance/horizon.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

namespace irradiance {

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<double> number_of(std::string_view field)
{
    field = trimmed(field);
    double value = 0.0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc{} || end != field.data() + field.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

struct numbered_point {
    horizon_point point;
    int line = 0;
};

horizon_reading fault(horizon_fault kind, int line, std::string message)
{
    return {{}, kind, line, std::move(message)};
}

std::string shown(double value)
{
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return {text, end};
}

horizon_reading checked_point(const numbered_point& p)
{
    if (!(p.point.azimuth >= 0.0 && p.point.azimuth <= 360.0))
        return fault(horizon_fault::azimuth_out_of_range, p.line,
                     "azimuth " + shown(p.point.azimuth) + " is outside 0 to 360");
    if (!(p.point.elevation >= -10.0 && p.point.elevation <= 90.0))
        return fault(horizon_fault::elevation_out_of_range, p.line,
                     "elevation " + shown(p.point.elevation) + " is outside -10 to 90");
    return {};
}

// Sorted, 360 folded to 0, the closing point dropped; repeated bearings refused.
horizon_reading profile_of(std::vector<numbered_point> points)
{
    for (auto& p : points)
        if (p.point.azimuth == 360.0)
            p.point.azimuth = 0.0;
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return a.point.azimuth < b.point.azimuth;
    });
    horizon_reading out;
    for (const auto& p : points) {
        const horizon_point* last =
            out.profile.points.empty() ? nullptr : &out.profile.points.back();
        if (last && last->azimuth == p.point.azimuth) {
            if (last->azimuth == 0.0 && last->elevation == p.point.elevation)
                continue;
            return fault(horizon_fault::repeated_azimuth, p.line,
                         "azimuth " + shown(p.point.azimuth) + " is given twice");
        }
        out.profile.points.push_back(p.point);
    }
    if (out.profile.points.size() < 2)
        return fault(horizon_fault::too_few_points, 0,
                     "at least two points of azimuth,elevation are needed");
    return out;
}

// The elevation range [low, high] (radians) in which a direction at this bearing faces
// the surface's front, and the integral of cos(incidence) cos(elevation) over it.
double facing_integral(double a, double b, double low, double high)
{
    // a cos h + b sin h is positive within a quarter turn either side of atan2(b, a).
    double middle = std::atan2(b, a);
    low = std::max(low, middle - std::numbers::pi / 2);
    high = std::min(high, middle + std::numbers::pi / 2);
    if (high <= low)
        return 0.0;
    auto antiderivative = [a, b](double h) {
        double s = std::sin(h);
        return a * (h / 2 + std::sin(2 * h) / 4) + b * s * s / 2;
    };
    return antiderivative(high) - antiderivative(low);
}

} // namespace

horizon_reading parse_horizon(std::string_view text)
{
    std::vector<numbered_point> points;
    bool content_seen = false;
    int line_number = 0;
    while (!text.empty()) {
        ++line_number;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        std::size_t comma = line.find(',');
        std::optional<double> azimuth, elevation;
        if (comma != std::string_view::npos) {
            azimuth = number_of(line.substr(0, comma));
            elevation = number_of(line.substr(comma + 1));
        }
        bool header = !content_seen && !azimuth;
        content_seen = true;
        if (header)
            continue;
        if (!azimuth || !elevation)
            return fault(horizon_fault::malformed_line, line_number,
                         "expected azimuth,elevation: two numbers in degrees");
        numbered_point p{{*azimuth, *elevation}, line_number};
        if (horizon_reading bad = checked_point(p); bad.fault != horizon_fault::none)
            return bad;
        points.push_back(p);
    }
    return profile_of(std::move(points));
}

double horizon_elevation(const horizon_profile& profile, double azimuth)
{
    const auto& pts = profile.points;
    azimuth = std::fmod(azimuth, 360.0);
    if (azimuth < 0.0)
        azimuth += 360.0;
    auto next = std::upper_bound(pts.begin(), pts.end(), azimuth,
                                 [](double a, const horizon_point& p) { return a < p.azimuth; });
    const horizon_point& high = next == pts.end() ? pts.front() : *next;
    const horizon_point& low = next == pts.begin() ? pts.back() : *(next - 1);
    double width = high.azimuth - low.azimuth;
    double offset = azimuth - low.azimuth;
    if (width <= 0.0)
        width += 360.0;
    if (offset < 0.0)
        offset += 360.0;
    return low.elevation + (high.elevation - low.elevation) * (offset / width);
}

bool sun_hidden(const horizon_profile& profile, double apparent_zenith, double sun_azimuth)
{
    return 90.0 - apparent_zenith < horizon_elevation(profile, sun_azimuth);
}

double sky_view_share(const horizon_profile& profile, double tilt, double surface_azimuth)
{
    constexpr int steps = 1440;
    constexpr double step = 360.0 / steps;
    double sin_tilt = std::sin(tilt * radians_per_degree);
    double cos_tilt = std::cos(tilt * radians_per_degree);
    double whole = std::numbers::pi * (1.0 + cos_tilt) / 2.0;
    if (!(whole > 0.0))
        return 1.0;
    double hidden = 0.0;
    for (int i = 0; i < steps; ++i) {
        double azimuth = (i + 0.5) * step;
        double ridge = std::min(horizon_elevation(profile, azimuth), 90.0);
        if (ridge <= 0.0)
            continue;
        double a = sin_tilt * std::cos((azimuth - surface_azimuth) * radians_per_degree);
        hidden += facing_integral(a, cos_tilt, 0.0, ridge * radians_per_degree);
    }
    hidden *= step * radians_per_degree;
    return std::clamp(1.0 - hidden / whole, 0.0, 1.0);
}

} // namespace irradiance
