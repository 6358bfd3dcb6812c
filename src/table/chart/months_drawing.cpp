/*
 * Draws a year of monthly irradiation sums as grouped bars, with the annual sums in the legend and
 * the description. The constructor fixes the page layout and both scales from the largest sum of
 * any series, and draw then writes the page from its opening to its close. Bars, colours and
 * legend entries share one index, in which the number just past the last surface stands for the
 * horizontal's series.
 */
#include "table/chart/months_drawing.hpp"

#include "table/chart/axes.hpp"
#include "table/chart/page.hpp"
#include "table/chart/style.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace table::chart {

// Added up from the months at each call, so it follows a later change to kwh.
double month_sums::annual() const { return std::accumulate(kwh.begin(), kwh.end(), 0.0); }

namespace {

// A sum as the legend gives it: whole kWh/m² from 100 up, three figures below.
std::string sum_text(double kwh)
{
    // The places follow the sum before rounding: 123.4 becomes 123, 45.67 becomes 45.7 and 4.567
    // becomes 4.57.
    double places = kwh >= 100 ? 0 : kwh >= 10 ? 1 : 2;
    double scale = std::pow(10.0, places);
    return shown(std::round(kwh * scale) / scale) + "\u00a0kWh/m\u00b2";
}

class months_drawing {
public:
    // Members are initialised in the order of their declaration: plot_ reads page_, and largest()
    // reads f_ for range_, so f_ and page_ must stay declared before those two.
    months_drawing(svg_document& svg, const months_facts& f, chart_size size)
        : svg_(svg), f_(f), page_(svg, {size, 80, size.width - 230.0, 86, size.height - 70.0}),
          plot_{page_.layout().top, page_.layout().bottom},
          range_(round_range(0, largest(), round_steps::one_two_five))
    {
        // One unit of x is one month: January runs from 0 to 1, December from 11 to 12.
        x_ = {0, 12, page_.layout().left, page_.layout().right};
        // The low end maps to the bottom of the plot, since SVG's y grows downwards.
        y_ = {range_.low, range_.high, plot_.bottom, plot_.top};
    }

    // SVG paints later elements over earlier ones, so the bars come after the axes. The page is
    // opened before anything is drawn on it and closed last.
    void draw()
    {
        page_.open("months", title(), description());
        draw_month_axis();
        page_.y_axis(value_ticks(range_, ""), y_, "energy");
        draw_bars();
        page_.frame(plot_, {"months", 0, 12, "months from 1 January", range_.low, range_.high,
                            "kWh/m\u00b2", std::nullopt});
        double room = page_.layout().caption_width();
        page_.title(30, fitted({title(), "Monthly irradiation, " + f_.period}, room,
                               style::title_font.size));
        page_.subtitle(50, fitted({"The sunshine summed over each month on each surface beside "
                                   "the horizontal's (GHI)",
                                   "Monthly sums on each surface and on the horizontal"},
                                  room, style::subtitle_font.size));
        page_.x_title(plot_.bottom + 44, {"month"});
        page_.y_title(24, plot_.middle(), "irradiation (kWh/m\u00b2)");
        draw_legend();
        page_.close();
    }

private:
    std::string title() const { return "Monthly irradiation at " + f_.place + ", " + f_.period; }

    std::string description() const
    {
        std::string words = "Monthly sums of the irradiance drawn by solar-table at " + f_.place +
                            ", " + f_.period + ": ";
        for (const month_sums& s : f_.surfaces)
            words += s.label + " " + sum_text(s.annual()) + " a year; ";
        return words + "GHI " + sum_text(f_.ghi.annual()) + " a year.";
    }

    // Starts from the horizontal's months, so it also works without surfaces. The constructor
    // calls it before the scales exist, so it may read only f_.
    double largest() const
    {
        double most = *std::max_element(f_.ghi.kwh.begin(), f_.ghi.kwh.end());
        for (const month_sums& s : f_.surfaces)
            most = std::max(most, *std::max_element(s.kwh.begin(), s.kwh.end()));
        // An axis of at least 1 kWh/m², also for a year without sun.
        return std::max(most, 1.0);
    }

    void draw_month_axis()
    {
        // Thirteen ticks bound the twelve months, while each name stands in the middle of its
        // month: January's at 0.5.
        for (int month = 0; month <= 12; ++month)
            page_.x_tick(x_.at(month), plot_, false, style::tick_attributes());
        for (int month = 1; month <= 12; ++month)
            page_.tick_label(x_.at(month - 0.5), plot_.bottom + 18, month_name(month), "x");
    }

    // Each month's group fills 80 % of its width, the horizontal's bar last.
    void draw_bars()
    {
        std::size_t bars = f_.surfaces.size() + 1;
        // With one surface there are two bars of width 0.4: in January the surface's runs from 0.1
        // to 0.5 and the horizontal's from 0.5 to 0.9.
        double width = 0.8 / static_cast<double>(bars);
        for (std::size_t i = 0; i < bars; ++i) {
            bool ghi = i == f_.surfaces.size();
            const month_sums& sums = ghi ? f_.ghi : f_.surfaces[i];
            svg_.open_group("class=\"bars\" " +
                            attribute("data-series", ghi ? "ghi" : std::to_string(i)) + " fill=\"" +
                            colour(i) + "\" " + style::stroke_attributes(style::bar_edge));
            for (int month = 0; month < 12; ++month) {
                double kwh = sums.kwh[static_cast<std::size_t>(month)];
                double left = x_.at(month + 0.1 + width * static_cast<double>(i));
                double right = x_.at(month + 0.1 + width * static_cast<double>(i + 1));
                double top = y_.at(kwh);
                // The height is measured from the axis's low end, so a month with a sum of zero
                // gives a bar of no height.
                svg_.rect(left, top, right - left, y_.at(range_.low) - top,
                          "class=\"bar\" data-month=\"" + std::to_string(month + 1) + "\" " +
                              attribute("data-kwh", number_text(kwh)));
            }
            svg_.close_group();
        }
    }

    std::string colour(std::size_t i) const
    {
        if (i == f_.surfaces.size())
            return std::string(style::ghi_bar);
        // The palette starts again when there are more surfaces than colours, so two surfaces can
        // then share one.
        return std::string(style::series[i % std::size(style::series)].colour);
    }

    void draw_legend()
    {
        // Entries follow the order of the bars and take their colours from the same index, which
        // ties a line of the key to its bar.
        chart_legend key = page_.legend(plot_);
        for (std::size_t i = 0; i < f_.surfaces.size(); ++i)
            key.fill_entry("surface-" + std::to_string(i),
                           f_.surfaces[i].label + ": " + sum_text(f_.surfaces[i].annual()) +
                               " a year",
                           colour(i));
        key.fill_entry("ghi", "horizontal (GHI): " + sum_text(f_.ghi.annual()) + " a year",
                       style::ghi_bar);
        key.close();
    }

    // Both references belong to the caller and must outlive the drawing.
    svg_document& svg_;
    const months_facts& f_;
    chart_page page_;
    band plot_;
    tick_range range_;
    scale x_;
    scale y_;
};

} // namespace

void draw_months(svg_document& svg, const months_facts& facts, chart_size size)
{
    months_drawing(svg, facts, size).draw();
}

} // namespace table::chart
