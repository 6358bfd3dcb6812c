/*
 * Cuts a data range into equally wide colour steps between round ends, and draws those steps as a
 * legend key. colour_scale_for chooses the range and its division; counts, edges and colours are
 * then derived from these two. The key and the colouring of values therefore agree as long as both
 * use the same scale.
 */
#include "table/chart/heat.hpp"

#include "table/chart/style.hpp"

#include <algorithm>
#include <cmath>

namespace table::chart {

int colour_scale::steps() const
{
    // Rounded, as the quotient can come out just under a whole number: 0 to 1000 labelled every
    // 200 with four steps each gives 1000 / 50 = 20.
    return static_cast<int>(std::lround((labelled.high - labelled.low) / step()));
}

int colour_scale::step_of(double value) const
{
    // Held to the edges the key shows (low + i * step), which a division alone can miss
    // by a rounding.
    double at = std::floor((value - labelled.low) / step());
    if (value < labelled.low + at * step())
        at -= 1;
    else if (value >= labelled.low + (at + 1) * step())
        at += 1;
    // The top edge belongs to no step of its own: with twenty steps from 0 to 1000, the value 1000
    // gives 20 and is held to 19.
    return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(steps() - 1)));
}

// Samples the ramp at the middle of the step: of twenty, the first takes 0.025 and the last 0.975.
std::string colour_scale::colour(int step) const { return style::ramp((step + 0.5) / steps()); }

colour_scale colour_scale_for(double low, double high)
{
    colour_scale scale;
    // Equal ends are widened a little, so that the range to round is not empty.
    scale.labelled = round_range(low, std::max(high, low + 1e-9), round_steps::one_two_five);
    // Counts the intervals between labels: five at four steps each make twenty colours, six at
    // three make eighteen.
    int labels = static_cast<int>(
        std::lround((scale.labelled.high - scale.labelled.low) / scale.labelled.step));
    // Four steps to a label of at most five, five to one of six, two to one of more.
    scale.steps_per_label = labels <= 5 ? 4 : labels == 6 ? 3 : 2;
    return scale;
}

void draw_scale_key(svg_document& svg, chart_legend& key, const colour_scale& scale,
                    const std::string& words, const std::string& unit)
{
    constexpr double step_height = 9;
    int steps = scale.steps();
    // The block returns the height it used, so the starting y is kept in top while y moves down
    // past the wrapped words.
    key.block("colour-scale", [&](double x, double y, double width) {
        double top = y;
        std::string type = style::font_attributes(style::legend_font);
        for (const std::string& line : wrapped(words, width, style::legend_font.size)) {
            svg.text(x, y + 4, line, type);
            y += 15;
        }
        // The highest step at the top.
        double bottom = y + steps * step_height;
        for (int i = 0; i < steps; ++i) {
            double low = scale.labelled.low + i * scale.step();
            double high = scale.labelled.low + (i + 1) * scale.step();
            std::string attributes =
                "class=\"scale-step\" " + attribute("data-low", number_text(low)) + " " +
                attribute("data-high", number_text(high)) + " fill=\"" + scale.colour(i) + "\"";
            svg.rect(x, bottom - (i + 1) * step_height, 28, step_height, attributes);
        }
        std::string value_type = style::font_attributes(style::note_font);
        for (const tick& t : value_ticks(scale.labelled, unit).ticks) {
            double at = bottom - (t.value - scale.labelled.low) / scale.step() * step_height;
            svg.line(x + 28, at, x + 32, at, style::tick_attributes());
            svg.text(x + 36, at + 4, t.label, "class=\"scale-label\" " + value_type);
        }
        return bottom + 6 - top;
    });
}

} // namespace table::chart
