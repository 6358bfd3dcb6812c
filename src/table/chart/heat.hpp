// The colour scale of a heat map (the carpet, the orientation chart): the data range cut
// into steps of a round width, each step a colour of style::ramp, and its key in the
// legend, step above step with the round values beside it.
#pragma once

#include "table/chart/axes.hpp"
#include "table/chart/page.hpp"

#include <string>

namespace table::chart {

struct colour_scale {
    tick_range labelled; // the round values the key labels
    int steps_per_label = 1;

    double step() const { return labelled.step / steps_per_label; }
    int steps() const;
    // The step a value falls in, the ends held to the first and the last.
    int step_of(double value) const;
    std::string colour(int step) const;
    std::string colour_of(double value) const { return colour(step_of(value)); }
};

// Steps of a round width from `low` to above `high`, about twenty of them.
colour_scale colour_scale_for(double low, double high);

// The key: `words` above a column of the steps, of class "scale-step" with data-low and
// data-high, the labelled values beside it in `unit`.
void draw_scale_key(svg_document& svg, chart_legend& key, const colour_scale& scale,
                    const std::string& words, const std::string& unit);

} // namespace table::chart
