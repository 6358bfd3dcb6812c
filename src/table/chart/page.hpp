// The page every chart is drawn on: its size, the plot area and the legend column at
// its right, the captions above, the frames of the panels with the data ranges a
// reader maps points back with, the axes' grid, ticks and titles, and the legend. A
// drawing lays its panels out within the plot area (the day and year chart two, one
// above the other; the sun path one, the sky) and draws its data; what it shares with
// the others comes from here, in the look of style.hpp. A chart to come takes the same
// parts: monthly sums as bars in one panel over x_tick and tick_label, a carpet or an
// orientation heat map with its colour scale from style::ramp as a legend entry and its
// contour lines as strokes, a horizon on the sun path as one more shaded layer of it.
#pragma once

#include "table/chart/axes.hpp"
#include "table/chart/chart_options.hpp"
#include "table/chart/style.hpp"
#include "table/chart/svg_document.hpp"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace table::chart {

// The page's parts in pixels: the plot area from left to right and top to bottom (the
// drawing splits it into panels), the legend column to the right of it.
struct page_layout {
    chart_size size;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;

    double legend_left() const { return right + 25; }
    double legend_width() const { return size.width - legend_left() - 10; }
    // The room for the captions above: from the plot area's left to near the edge.
    double caption_width() const { return size.width - left - 10; }
};

// A panel's stretch of the plot area, from top to bottom; each panel spans the plot
// area's width.
struct band {
    double top = 0;
    double bottom = 0;
    double middle() const { return (top + bottom) / 2; }
};

// What a panel's frame tells a reader: its name and the data at its edges.
struct frame_data {
    std::string panel;
    double x_low = 0;
    double x_high = 1;
    std::string x_unit;
    double y_low = 0;
    double y_high = 1;
    std::string y_unit;
    // The part of the y range the axis labels (the rest is padding).
    std::optional<std::pair<double, double>> shown_y;
};

// A legend, entry under entry from its top: each with its swatch drawn as the chart
// draws what it names, and notes of text alone.
class chart_legend {
public:
    chart_legend(svg_document& svg, double left, double top, double width);

    // `swatch(x, y)` draws the entry's sample in the 28 pixels from x, centred on y.
    template <typename Swatch>
    void entry(const std::string& key, const std::string& words, Swatch swatch)
    {
        open_entry("legend-entry", key);
        swatch(left_, y_);
        entry_words(words);
    }
    // A swatch of a line drawn as `line`.
    void line_entry(const std::string& key, const std::string& words, const style::stroke& line);
    // An entry drawn whole by `draw(x, y, width)` from the legend's next line, which
    // returns the height it took (a colour scale's key).
    template <typename Draw> void block(const std::string& key, Draw draw)
    {
        open_entry("legend-entry", key);
        y_ += draw(left_, y_, width_) + 7;
        svg_.close_group();
    }
    // A swatch of an area filled in `colour`, as a bar is.
    void fill_entry(const std::string& key, const std::string& words, std::string_view colour);
    // A swatch of an area shaded in `colour`.
    void shade_entry(const std::string& key, const std::string& words, std::string_view colour);

    void note(const std::string& key, const std::string& words);
    void gap(double pixels) { y_ += pixels; }
    // Ends the legend.
    void close();

private:
    void open_entry(std::string_view kind, const std::string& key);
    void entry_words(const std::string& words);

    svg_document& svg_;
    double left_;
    double y_;
    double width_;
};

class chart_page {
public:
    chart_page(svg_document& svg, const page_layout& layout);

    const page_layout& layout() const { return layout_; }
    double plot_width() const { return layout_.right - layout_.left; }

    // The document and its white page; `kind` names the chart ("day", "sunpath").
    void open(std::string_view kind, std::string_view title, std::string_view description);
    void close() { svg_.close(); }

    // The clip paths of the panels, by their ids, for lines that must stay within one.
    struct clip {
        std::string_view id;
        band panel;
    };
    void clips(std::initializer_list<clip> panels);

    // A rectangle over the whole width of the plot area.
    void panel_rect(const band& panel, std::string_view attributes);
    void frame(const band& panel, const frame_data& data);

    // The title and subtitle lines at the left of the plot area, `y` their baseline.
    void title(double y, std::string_view words);
    void subtitle(double y, std::string_view words);
    // A panel's heading above it: the first of `choices` that fits its width.
    void heading(const band& panel, const std::vector<std::string>& choices);
    // The x axis's title, centred below the plot area (it may reach into the margins).
    void x_title(double y, const std::vector<std::string>& choices);
    // A y axis's title, turned to read upwards, centred on `middle`.
    void y_title(double x, double middle, std::string_view words);

    // A vertical grid line over `panel` (none for a minor tick) and its tick mark below.
    void x_tick(double x, const band& panel, bool minor, std::string_view mark);
    // A tick's label, of class "tick-label `kind`".
    void tick_label(double x, double y, std::string_view words, std::string_view kind);
    // The same in another font than the ticks'.
    void tick_label(double x, double y, std::string_view words, std::string_view kind,
                    const style::font& type);
    // A y axis at the left of the plot area: a grid line at each tick, labels at least
    // 14 pixels apart (every second, ... tick on a small chart).
    void y_axis(const axis_ticks& axis, const scale& y, std::string_view kind);

    // The legend at the top of its column, level with `panel`.
    chart_legend legend(const band& panel);

private:
    void text_line(double x, double y, std::string_view words, std::string_view kind,
                   std::string_view type);

    svg_document& svg_;
    page_layout layout_;
    // What every grid line and tick label carries, made once.
    std::string grid_;
    std::string tick_type_;
};

} // namespace table::chart
