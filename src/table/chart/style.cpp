/*
 * Turns the entries of the style table into SVG attribute text, without keeping any state. A
 * stroke is built in steps: stroke_attributes() adds the colour, width_attributes() the width and
 * dash_attributes() the dashes. Only the last brings its own leading blank; callers separate the
 * other results themselves.
 */
#include "table/chart/style.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace table::chart::style {

// Blends linearly between three stops, the middle one at 0.5. A share of 0.25 lies halfway between
// the first two and gives "#5855ad".
std::string ramp(double share)
{
    static constexpr std::array<std::array<double, 3>, 3> stops = {
        {{33, 102, 172}, {142, 68, 173}, {214, 96, 77}}};
    double at = std::clamp(share, 0.0, 1.0) * 2;
    // The cap at 1 keeps stops[i + 1] in range: a share of 1 gives i = 1 and t = 1, exactly the
    // last stop.
    auto i = static_cast<std::size_t>(std::min(at, 1.0));
    double t = at - static_cast<double>(i);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text = "#";
    for (std::size_t c = 0; c < 3; ++c) {
        auto v = static_cast<int>(std::lround(stops[i][c] + (stops[i + 1][c] - stops[i][c]) * t));
        text += hex[v / 16];
        text += hex[v % 16];
    }
    return text;
}

std::string stroke_attributes(const stroke& line)
{
    std::string text = "stroke=\"";
    text += line.colour;
    text += "\" ";
    return text + width_attributes(line);
}

std::string width_attributes(const stroke& line)
{
    std::string text = "stroke-width=\"";
    text += line.width;
    text += "\"";
    return text + dash_attributes(line.dashes);
}

std::string dash_attributes(std::string_view dashes)
{
    if (dashes.empty())
        return {};
    std::string text = " stroke-dasharray=\"";
    text += dashes;
    text += "\"";
    return text;
}

std::string shade_attributes(std::string_view colour)
{
    std::string text = "fill=\"";
    text += colour;
    text += "\" fill-opacity=\"";
    text += shade_opacity;
    text += "\"";
    return text;
}

std::string tick_attributes()
{
    std::string text = "stroke=\"";
    text += soft_ink;
    text += "\"";
    return text;
}

std::string font_attributes(const font& type)
{
    std::string text = "font-size=\"" + std::to_string(type.size) + "\"";
    if (type.bold)
        text += " font-weight=\"bold\"";
    // An empty anchor is left out, so SVG's default, the start of the text, applies.
    if (!type.anchor.empty()) {
        text += " text-anchor=\"";
        text += type.anchor;
        text += "\"";
    }
    text += " fill=\"";
    text += type.colour;
    text += "\"";
    return text;
}

} // namespace table::chart::style
