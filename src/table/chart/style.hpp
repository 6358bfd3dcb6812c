// The look of every chart in one table: colours, line widths and fonts. A drawing names
// what it draws (style::grid, style::tick_font, ...) and never writes a colour itself,
// so that the charts look alike and a new one (bars, a heat map with its colour scale,
// contour lines, a horizon on the sun path) takes its look from here.
#pragma once

#include <string>
#include <string_view>

namespace table::chart::style {

// Colours.
inline constexpr std::string_view page = "#ffffff";
inline constexpr std::string_view ink = "#111111";             // titles, axis titles, legend
inline constexpr std::string_view soft_ink = "#333333";        // subtitles, ticks, frames
inline constexpr std::string_view grid_colour = "#dddddd";     // grid lines
inline constexpr std::string_view faint = "#8c8c8c";           // night, the sun behind a surface
inline constexpr std::string_view zenith = "#c4c4c4";          // the zenith angle's band
inline constexpr std::string_view night = "#1b2a4a";           // the shade of night
inline constexpr std::string_view alarm = "#b00020";           // ends of an axis, the sky behind
inline constexpr std::string_view hour_line = "#555555";       // the sun path's hour lines
inline constexpr std::string_view outline = "#222222";         // round a marker
inline constexpr std::string_view shade_opacity = "0.10";      // a shaded stretch of a panel
inline constexpr std::string_view label_back_opacity = "0.85"; // behind a label on a curve
inline constexpr std::string_view ghi_bar = "#a0a0a0";         // the horizontal's sums
inline constexpr std::string_view no_data = "#f0f0f0";         // a cell without a record
inline constexpr std::string_view ground = "#7a6548";          // below the horizon line
inline constexpr std::string_view ground_opacity = "0.55";

// A colour of the ramp from the low sun of winter (blue, 0) to the high sun of summer
// (red, 1), "#rrggbb"; a colour scale for whatever runs from low to high.
std::string ramp(double share);

// A line: its colour, width and dashes (empty: solid).
struct stroke {
    std::string_view colour;
    std::string_view width;
    std::string_view dashes = {};
};

// stroke="..." stroke-width="..." and the dashes if any.
std::string stroke_attributes(const stroke& line);
// stroke-width="..." and the dashes alone, for a line whose colour comes before other
// attributes.
std::string width_attributes(const stroke& line);
// stroke-dasharray="..." after a blank, or nothing for a solid line.
std::string dash_attributes(std::string_view dashes);

// fill="colour" fill-opacity="..." of a shaded area.
std::string shade_attributes(std::string_view colour);

inline constexpr stroke grid{grid_colour, "1"};
inline constexpr stroke frame{soft_ink, "1"};
inline constexpr stroke axis_end{alarm, "1", "3 3"};
inline constexpr stroke faint_line{faint, "1"};
inline constexpr stroke faint_zenith{faint, "1", "1 3"};
inline constexpr stroke zenith_band{zenith, "6"};
inline constexpr stroke surface_edge{alarm, "1.6"};
inline constexpr stroke solar_hours{hour_line, "1", "4 3"};
inline constexpr stroke clock_hours{hour_line, "1.1"};
inline constexpr stroke marker_edge{outline, "0.7"};
inline constexpr stroke halo{page, "3"}; // round a label, breaking the lines under it
inline constexpr stroke bar_edge{page, "0.6"};
inline constexpr stroke horizon_edge{"#4d3f2c", "1.2"};
inline constexpr stroke sun_times_line{ink, "1.3", "5 3"}; // sunrise and sunset over a carpet
inline constexpr stroke contour{ink, "0.8"};
inline constexpr stroke pole_line{ink, "2.2", "8 4"}; // the sun's level course at a pole
// The series of a chart, each in a colour and dashes of its own that a reader tells
// apart also without colour (the Okabe-Ito blue, vermilion and bluish green).
inline constexpr stroke series[] = {
    {"#0072b2", "2.2"}, {"#d55e00", "2.2", "9 4"}, {"#009e73", "2.2", "2 3 8 3"}};
inline constexpr std::string_view curve_width = "2.2";    // a curve in colour
inline constexpr std::string_view rb_curve_width = "1.8"; // Rb beneath the angles

// The tick marks: their colour alone, no width.
std::string tick_attributes();

// A font: its size in pixels, whether bold, how the text anchors ("" for the start),
// its colour.
struct font {
    int size;
    bool bold;
    std::string_view anchor;
    std::string_view colour;
};

// font-size="..." and the weight, anchor and fill.
std::string font_attributes(const font& type);

inline constexpr font title_font{18, true, "", ink};
inline constexpr font subtitle_font{13, false, "", soft_ink};
inline constexpr font heading_font{12, false, "", soft_ink};
inline constexpr font axis_title_font{13, false, "middle", ink};
inline constexpr font tick_font{12, false, "middle", soft_ink};
inline constexpr font value_tick_font{12, false, "end", soft_ink};
inline constexpr font compass_font{12, true, "middle", ink};
inline constexpr font legend_font{12, false, "", ink};
inline constexpr font note_font{11, false, "", soft_ink};
inline constexpr font hour_font{11, false, "middle", soft_ink};
inline constexpr font day_font{11, true, "middle", ink}; // its colour is the curve's

} // namespace table::chart::style
