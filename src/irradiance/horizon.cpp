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

constexpr int share_steps = 1440;

std::vector<horizon_step> steps_of(const horizon_profile& profile)
{
    std::vector<horizon_step> steps(share_steps);
    for (int i = 0; i < share_steps; ++i) {
        double azimuth = (i + 0.5) * (360.0 / share_steps);
        double ridge = std::clamp(horizon_elevation(profile, azimuth), 0.0, 90.0);
        double h = ridge * radians_per_degree, s = std::sin(h);
        steps[i] = {std::cos(azimuth * radians_per_degree),
                    std::sin(azimuth * radians_per_degree),
                    h,
                    std::tan(h),
                    h / 2 + std::sin(2 * h) / 4,
                    s * s / 2};
    }
    return steps;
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
    out.profile.steps = steps_of(out.profile);
    return out;
}

// The integral of max(0, a cos h + b sin h) cos h over elevations h from 0 to the step's
// H: a cos h + b sin h is the cosine of incidence on the surface of a direction at this
// bearing (a = sin tilt cos(bearing - facing), b = cos tilt), and cos h dh dazimuth the
// solid angle.
double hidden_at(const horizon_step& step, double a, double b)
{
    double whole = a * step.cos_cos + b * step.sin_cos; // from 0 to H
    // Wholly in front of the surface for a tilt up to 90 and a bearing in front of it.
    if (a >= 0.0 && b >= 0.0)
        return whole;
    // The antiderivative, from sin^2 h and sin 2h.
    auto from_zero_to = [a, b](double h, double sin_sq, double sin_2h) {
        return a * (h / 2 + sin_2h / 4) + b * sin_sq / 2;
    };
    if (b > 0.0) {
        // Behind the surface up to the elevation h0 of its plane, tan h0 = -a / b: only
        // a line above the plane hides anything. At h0, sin^2 = a^2 / r^2 and
        // sin 2h0 = -2 a b / r^2.
        if (step.tan_ridge * b <= -a)
            return 0.0;
        double r2 = a * a + b * b;
        return whole - from_zero_to(std::atan(-a / b), a * a / r2, -2 * a * b / r2);
    }
    // A surface facing down (tilt beyond 90) sees only bearings in front of it, from the
    // horizontal up to where its plane cuts them, tan h1 = a / -b.
    if (a <= 0.0)
        return 0.0;
    double high = std::min(step.ridge, std::atan2(a, -b));
    double sin_high = std::sin(high);
    return from_zero_to(high, sin_high * sin_high, std::sin(2 * high));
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
    double sin_tilt = std::sin(tilt * radians_per_degree);
    double cos_tilt = std::cos(tilt * radians_per_degree);
    double cos_facing = std::cos(surface_azimuth * radians_per_degree);
    double sin_facing = std::sin(surface_azimuth * radians_per_degree);
    double whole = std::numbers::pi * (1.0 + cos_tilt) / 2.0;
    if (!(whole > 0.0))
        return 1.0;
    double hidden = 0.0;
    for (const horizon_step& step : profile.steps) {
        if (step.ridge <= 0.0)
            continue;
        double a = sin_tilt * (step.cos_azimuth * cos_facing + step.sin_azimuth * sin_facing);
        hidden += hidden_at(step, a, cos_tilt);
    }
    hidden *= 2.0 * std::numbers::pi / share_steps;
    return std::clamp(1.0 - hidden / whole, 0.0, 1.0);
}

} // namespace irradiance
