/*
 * Gathers a weather file's rows into sums or cells and draws one chart from them when the rows
 * end. The three writers work alike: row() has the input's reader turn a table row into a
 * sunshine_record and adds it to what the writer holds, and end() opens an svg_document on the
 * output and hands the gathered facts to the drawing. Nothing reaches the output before end(),
 * since a drawing needs the whole year.
 */
#include "table/chart/sunshine.hpp"

#include "table/chart/carpet_drawing.hpp"
#include "table/chart/months_drawing.hpp"
#include "table/chart/orientation_drawing.hpp"
#include "table/values/dates.hpp"
#include "table/values/errors.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace table::chart {

namespace {

// A record's energy in kWh/m²: its irradiance over its interval.
double energy(double watts, double hours) { return watts * hours / 1000; }

// Sums energy by surface and month, with the horizontal's sum beside them. A record without data
// adds to neither, so its GHI is left out as well.
class months_writer final : public row_writer {
public:
    months_writer(output& out, const chart_options& options, sunshine_input input)
        : out_(out), size_(options.size.value_or(months_size)), input_(std::move(input))
    {
        facts_.place = input_.place;
        facts_.period = input_.period;
        // Named before any row comes, so that a surface whose records are all missing still stands
        // in the chart with zero sums, and so that r.surface can index the list.
        for (const std::string& name : input_.surfaces)
            facts_.surfaces.push_back({name, {}});
        facts_.ghi.label = "GHI";
    }

    void begin() override {}

    void row(const table_row& row) override
    {
        sunshine_record r = input_.read(row);
        if (!r.has_data)
            return;
        // A surface past the names given gets a numbered one: with one name and r.surface at 2,
        // "surface 2" and "surface 3" are added.
        while (facts_.surfaces.size() <= r.surface)
            facts_.surfaces.push_back(
                {"surface " + std::to_string(facts_.surfaces.size() + 1), {}});
        // Needs a month from 1 to 12, which becomes the index 0 to 11.
        auto month = static_cast<std::size_t>(r.month - 1);
        // 500 W/m² over half an hour adds 0.25 kWh/m².
        facts_.surfaces[r.surface].kwh[month] += energy(r.value, r.interval);
        // The horizontal's once a record, not once a surface.
        if (r.surface == 0)
            facts_.ghi.kwh[month] += energy(r.ghi, r.interval);
    }

    void end() override
    {
        svg_document svg(out_);
        draw_months(svg, facts_, size_);
    }

private:
    output& out_;
    chart_size size_;
    sunshine_input input_;
    months_facts facts_;
};

// Lays the first surface's values out by day and by slot of the day. The grid waits for the first
// such row, because the record's interval sets the number of slots: 24 for an hour, 96 for a
// quarter of one.
class carpet_writer final : public row_writer {
public:
    carpet_writer(output& out, const chart_options& options, sunshine_input input)
        : out_(out), size_(options.size.value_or(carpet_size)), input_(std::move(input))
    {
    }

    void begin() override {}

    // The carpet shows the first surface.
    void row(const table_row& row) override
    {
        sunshine_record r = input_.read(row);
        if (r.surface != 0)
            return;
        // A cell for each record of a day, at the file's interval.
        if (!grid_)
            grid_.emplace(std::clamp(static_cast<int>(std::lround(24 / r.interval)), 1, 1440));
        carpet_grid& grid = *grid_;
        // Days are counted in a leap year, whatever year the file is from, so that 29 February has
        // its own place and 1 March is always index 60.
        int day = day_of_year({2024, r.month, r.day}) - 1;
        // Set before the check for data, so that a day with missing irradiance still has its
        // sunrise and sunset.
        grid.sun_times(day, r.sunrise, r.sunset);
        if (!r.has_data)
            return;
        // The small addition lifts an hour that rounding left just under its slot: with 24 slots,
        // 12.9999999 falls in slot 13, not 12. Near midnight it can reach 24, which the clamp
        // below brings back to 23.
        int slot = static_cast<int>(std::floor(r.hour / 24 * grid.slots() + 1e-6));
        grid.add(day, std::clamp(slot, 0, grid.slots() - 1), r.value, r.shaded);
    }

    void end() override
    {
        // Without a row of the first surface an empty hourly grid is drawn.
        if (!grid_)
            grid_.emplace(24);
        svg_document svg(out_);
        draw_carpet(svg, {input_.place, input_.period, input_.column, input_.unit, *grid_}, size_);
    }

private:
    output& out_;
    chart_size size_;
    sunshine_input input_;
    std::optional<carpet_grid> grid_;
};

// Sums the energy of each pair of tilt and azimuth. Pairs are matched as exact doubles, so a
// surface must come with the same two values in all its rows.
class orientation_writer final : public row_writer {
public:
    orientation_writer(output& out, const chart_options& options, sunshine_input input)
        : out_(out), size_(options.size.value_or(orientation_size)), input_(std::move(input))
    {
    }

    void begin() override {}

    void row(const table_row& row) override
    {
        sunshine_record r = input_.read(row);
        // The lookup creates the sum at zero before the data is checked, so a surface with no data
        // at all still gets its cell.
        double& sum = sums_[{r.tilt, r.azimuth}];
        if (r.has_data)
            sum += energy(r.value, r.interval);
    }

    void end() override
    {
        // Checked before the document is opened, so that no part of an SVG precedes the refusal.
        if (sums_.empty())
            refuse("--chart=orientation: no surface to compare; it draws a sweep of "
                   "--tilts and --azimuths");
        orientation_facts facts{input_.place, input_.period, input_.azimuth_north, {}};
        for (const auto& [at, kwh] : sums_)
            facts.cells.push_back({at.first, at.second, kwh});
        svg_document svg(out_);
        draw_orientation(svg, facts, size_);
    }

private:
    output& out_;
    chart_size size_;
    sunshine_input input_;
    std::map<std::pair<double, double>, double> sums_;
};

} // namespace

// The writer keeps a reference to `out`, which must outlive it. Months leaves the switch for the
// last return, so that every path returns a writer.
std::unique_ptr<row_writer> make_sunshine_writer(output& out, const chart_options& options,
                                                 sunshine_kind kind, sunshine_input input)
{
    switch (kind) {
    case sunshine_kind::months:
        break;
    case sunshine_kind::carpet:
        return std::make_unique<carpet_writer>(out, options, std::move(input));
    case sunshine_kind::orientation:
        return std::make_unique<orientation_writer>(out, options, std::move(input));
    }
    return std::make_unique<months_writer>(out, options, std::move(input));
}

} // namespace table::chart
