/*
 * Draws what charts have in common (frames, captions, axes, legend) as SVG elements in one
 * svg_document, which the page and the legends it hands out share by reference. The page keeps no
 * drawing position: its layout gives the x positions, and bands or the caller give the heights. A
 * legend instead carries a running y_ that moves down with each entry. Groups have to nest, so a
 * legend must be closed before the drawing goes on outside it.
 */
#include "table/chart/page.hpp"

#include <algorithm>
#include <cmath>

namespace table::chart {

// The group opened here stays open until close(), which has to be called once, after the last
// entry; all entries and notes nest inside it.
chart_legend::chart_legend(svg_document& svg, double left, double top, double width)
    : svg_(svg), left_(left), y_(top), width_(width)
{
    svg_.open_group("class=\"legend\"");
}

// Leaves the entry's group open for its content; entry_words(), note() or block() closes it.
void chart_legend::open_entry(std::string_view kind, const std::string& key)
{
    svg_.open_group("class=\"" + std::string(kind) + "\" " + attribute("data-entry", key));
}

// Finishes an entry begun by open_entry(). The words start 36 pixels in, past the 28 pixel swatch
// and a gap of 8, so the wrapping width shrinks by the same 36. Two lines move y_ down by 2 * 15 +
// 7 = 37 pixels.
void chart_legend::entry_words(const std::string& words)
{
    std::string type = style::font_attributes(style::legend_font);
    for (const std::string& line : wrapped(words, width_ - 36, style::legend_font.size)) {
        // The baseline lies 4 pixels below y_, so the first line looks level with the swatch
        // centred on y_.
        svg_.text(left_ + 36, y_ + 4, line, type);
        y_ += 15;
    }
    y_ += 7;
    svg_.close_group();
}

void chart_legend::line_entry(const std::string& key, const std::string& words,
                              const style::stroke& line)
{
    // Capturing by reference is fine here because entry() calls the swatch before it returns.
    entry(key, words,
          [&](double x, double y) { svg_.line(x, y, x + 28, y, style::stroke_attributes(line)); });
}

void chart_legend::shade_entry(const std::string& key, const std::string& words,
                               std::string_view colour)
{
    entry(key, words, [&](double x, double y) {
        // Starting 7 pixels above y centres the 14 pixel box on it.
        svg_.rect(x, y - 7, 28, 14, style::shade_attributes(colour));
    });
}

// Unlike shade_entry() this sets no opacity, so the swatch shows the full colour.
void chart_legend::fill_entry(const std::string& key, const std::string& words,
                              std::string_view colour)
{
    entry(key, words, [&](double x, double y) {
        svg_.rect(x, y - 7, 28, 14, "fill=\"" + std::string(colour) + "\"");
    });
}

// With no swatch beside it, a note takes the legend's whole width; two lines move y_ down by 2 *
// 14 + 6 = 34 pixels.
void chart_legend::note(const std::string& key, const std::string& words)
{
    open_entry("legend-note", key);
    std::string type = style::font_attributes(style::note_font);
    for (const std::string& line : wrapped(words, width_, style::note_font.size)) {
        svg_.text(left_, y_ + 4, line, type);
        y_ += 14;
    }
    y_ += 6;
    svg_.close_group();
}

void chart_legend::close() { svg_.close_group(); }

// The layout is copied, but the document is only referred to and must outlive the page.
chart_page::chart_page(svg_document& svg, const page_layout& layout)
    : svg_(svg), layout_(layout), grid_("class=\"grid\" " + style::stroke_attributes(style::grid)),
      tick_type_(style::font_attributes(style::tick_font))
{
}

void chart_page::open(std::string_view kind, std::string_view title, std::string_view description)
{
    std::string attributes =
        "class=\"chart " + std::string(kind) + "\" data-chart=\"" + std::string(kind) + "\"";
    svg_.open(layout_.size, attributes, title, description);
}

void chart_page::clips(std::initializer_list<clip> panels)
{
    svg_.put("<defs>\n");
    for (const clip& c : panels) {
        svg_.put("<clipPath id=\"");
        svg_.put(c.id);
        svg_.put("\">");
        // No attributes are needed, as a clip path uses only the shape of the rectangle.
        panel_rect(c.panel, "");
        svg_.put("</clipPath>\n");
    }
    svg_.put("</defs>\n");
}

// Pixels count downwards, so panel.top must be the smaller number or the height turns negative.
void chart_page::panel_rect(const band& panel, std::string_view attributes)
{
    svg_.rect(layout_.left, panel.top, plot_width(), panel.bottom - panel.top, attributes);
}

void chart_page::frame(const band& panel, const frame_data& data)
{
    std::string attributes = "class=\"plot-area\" data-panel=\"" + data.panel + "\" data-x-low=\"" +
                             number_text(data.x_low) + "\" data-x-high=\"" +
                             number_text(data.x_high) + "\" data-x-unit=\"" + data.x_unit +
                             "\" data-y-low=\"" + number_text(data.y_low) + "\" data-y-high=\"" +
                             number_text(data.y_high) + "\" data-y-unit=\"" + data.y_unit + "\" ";
    // Each piece ends in a blank, so the next attribute can follow whether or not this one is
    // written.
    if (data.shown_y)
        attributes += "data-shown-low=\"" + number_text(data.shown_y->first) +
                      "\" data-shown-high=\"" + number_text(data.shown_y->second) + "\" ";
    // Without fill="none" SVG would fill the rectangle in black and hide what was drawn beneath
    // it.
    attributes += "fill=\"none\" " + style::stroke_attributes(style::frame);
    panel_rect(panel, attributes);
}

void chart_page::title(double y, std::string_view words)
{
    svg_.text(layout_.left, y, words,
              "class=\"title\" " + style::font_attributes(style::title_font));
}

void chart_page::subtitle(double y, std::string_view words)
{
    svg_.text(layout_.left, y, words,
              "class=\"subtitle\" " + style::font_attributes(style::subtitle_font));
}

void chart_page::heading(const band& panel, const std::vector<std::string>& choices)
{
    svg_.text(layout_.left, panel.top - 8, fitted(choices, plot_width(), style::heading_font.size),
              style::font_attributes(style::heading_font));
}

// The font anchors at the middle, so the 100 extra pixels let the title reach 50 beyond the plot
// area on either side.
void chart_page::x_title(double y, const std::vector<std::string>& choices)
{
    svg_.text((layout_.left + layout_.right) / 2, y,
              fitted(choices, plot_width() + 100, style::axis_title_font.size),
              "class=\"axis-title x\" " + style::font_attributes(style::axis_title_font));
}

void chart_page::y_title(double x, double middle, std::string_view words)
{
    // The text turns about its own anchor point, which keeps it centred on `middle`. The pivot is
    // rounded to a tenth of a pixel: 123.456 becomes 123.5.
    svg_.text(x, middle, words,
              style::font_attributes(style::axis_title_font) + " transform=\"rotate(-90 " +
                  number_text(x) + " " + number_text(std::round(middle * 10) / 10) + ")\"");
}

void chart_page::x_tick(double x, const band& panel, bool minor, std::string_view mark)
{
    if (!minor)
        svg_.line(x, panel.top, x, panel.bottom, grid_);
    svg_.line(x, panel.bottom, x, panel.bottom + (minor ? 3 : 5), mark);
}

void chart_page::tick_label(double x, double y, std::string_view words, std::string_view kind)
{
    text_line(x, y, words, kind, tick_type_);
}

void chart_page::tick_label(double x, double y, std::string_view words, std::string_view kind,
                            const style::font& type)
{
    text_line(x, y, words, kind, style::font_attributes(type));
}

// `kind` becomes a second class beside "tick-label".
void chart_page::text_line(double x, double y, std::string_view words, std::string_view kind,
                           std::string_view type)
{
    std::string attributes = "class=\"tick-label ";
    attributes += kind;
    attributes += "\" ";
    attributes += type;
    svg_.text(x, y, words, attributes);
}

void chart_page::y_axis(const axis_ticks& axis, const scale& y, std::string_view kind)
{
    std::string type = style::font_attributes(style::value_tick_font);
    // The gap between the first two ticks stands for all of them, so ticks should be evenly
    // spaced. A lone tick gets a huge spacing and keeps its label.
    double spacing = axis.ticks.size() > 1
                         ? std::fabs(y.at(axis.ticks[1].value) - y.at(axis.ticks[0].value))
                         : 1e9;
    // Ticks 6 pixels apart give ceil(14 / 6) = 3, so labels stand 18 pixels apart; at 14 pixels or
    // more each tick is labelled.
    auto every = static_cast<std::size_t>(std::max(1.0, std::ceil(14 / spacing)));
    for (std::size_t i = 0; i < axis.ticks.size(); ++i) {
        const tick& t = axis.ticks[i];
        double at = y.at(t.value);
        svg_.line(layout_.left, at, layout_.right, at, grid_);
        svg_.line(layout_.left - 5, at, layout_.left, at, style::tick_attributes());
        // Counting from index 0 means the first tick always has a label; the others keep their
        // grid line and mark even without one.
        if (i % every == 0)
            text_line(layout_.left - 8, at + 4, t.label, kind, type);
    }
}

// Constructing the legend already opens its group. The first swatch is centred 8 pixels below the
// panel's top, so a 14 pixel box starts 1 pixel below it.
chart_legend chart_page::legend(const band& panel)
{
    return {svg_, layout_.legend_left(), panel.top + 8, layout_.legend_width()};
}

} // namespace table::chart
