/*
 * Adds up weather rows per surface and writes one line for each surface and period, as CSV or JSON
 * Lines. Each row goes to its surface's sums; a row whose period key differs from the open one
 * first writes out every open surface, then starts anew. The last period has no such row after it,
 * so end() must be called to write it. Rows of one period have to come together, since a period
 * that returns later gets a second line.
 */
#include "table/writers/summaries.hpp"

#include "solar/sun.hpp"
#include "table/output/output.hpp"
#include "table/values/codes.hpp"
#include "table/values/float_text.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace table {

namespace {

// What a surface has gathered in the period in hand.
struct period_sums {
    // Needed beside the key because 0 is a real key, that of a typical year summed annually.
    bool open = false;
    long long key = 0;
    weather_values first; // of the period's first row: its surface, period and site
    float latitude = 0.0f;
    double hours = 0.0, missing_hours = 0.0;
    double ghi = 0.0, dni = 0.0, dhi = 0.0; // Wh/m2
    double global = 0.0, direct = 0.0, sky = 0.0, ground = 0.0;
};

class summary_writer final : public row_writer {
public:
    summary_writer(output& out, summary_period period, bool json, bool north)
        : out_(out), period_(period), json_(json), north_(north)
    {
    }

    bool wants_position() const override { return false; }

    void begin() override
    {
        if (json_)
            return;
        std::string header;
        for (std::string_view name : summary_columns)
            header += std::string(header.empty() ? "" : ",") + std::string(name);
        out_.write(header + "\n");
    }

    void row(const table_row& row) override
    {
        const weather_values& w = row.weather;
        // Surfaces skipped over by the resize stay closed, so flush_all writes nothing for them.
        // The reference below is taken after the resize, which may move the elements.
        if (w.surface >= sums_.size())
            sums_.resize(w.surface + 1);
        period_sums& sums = sums_[w.surface];
        long long key = key_of(w);
        if (sums.open && sums.key != key)
            flush_all();
        if (!sums.open) {
            sums = period_sums{};
            sums.open = true;
            sums.key = key;
            sums.first = w;
            sums.latitude = row.input.latitude;
        }
        add(sums, w);
    }

    void end() override { flush_all(); }

private:
    // A number that differs between periods: 21 June 2023 gives 20230621 daily, 202306 monthly and
    // 2023 annually. A typical year counts as year 0, so its months from different years share one
    // period; the same day gives 621 daily.
    long long key_of(const weather_values& w) const
    {
        long long year = w.typical_year ? 0 : w.day.year;
        switch (period_) {
        case summary_period::annual:
            return year;
        case summary_period::monthly:
            return year * 100 + w.day.month;
        case summary_period::daily:
            break;
        }
        return (year * 100 + w.day.month) * 100 + w.day.day;
    }

    static void add(period_sums& sums, const weather_values& w)
    {
        // Without poa the interval adds to missing_hours alone. The dereferences below rely on
        // ghi, dni and dhi being present whenever poa is.
        if (!w.poa) {
            sums.missing_hours += w.interval_hours;
            return;
        }
        // Weights each value by the interval's length: 600 over half an hour adds 300 Wh/m2,
        // written as 0.3 kWh/m2.
        double h = w.interval_hours;
        sums.hours += h;
        sums.ghi += *w.ghi * h;
        sums.dni += *w.dni * h;
        sums.dhi += *w.dhi * h;
        sums.global += w.poa->poa_global * h;
        sums.direct += w.poa->poa_direct * h;
        sums.sky += w.poa->poa_sky_diffuse * h;
        sums.ground += w.poa->poa_ground_diffuse * h;
    }

    // Every surface's sums of the period in hand, in the surfaces' order (all of them
    // change period at the same record).
    void flush_all()
    {
        for (period_sums& sums : sums_) {
            if (sums.open)
                put(sums);
            // Closing the sums keeps a surface without rows in the next period from being written
            // again; row() clears the old totals when it reopens them.
            sums.open = false;
        }
    }

    std::string period_text(const weather_values& w) const
    {
        char text[16];
        const civil_date& d = w.day;
        switch (period_) {
        case summary_period::annual:
            if (w.typical_year)
                return "typical";
            std::snprintf(text, sizeof text, "%04d", d.year);
            break;
        case summary_period::monthly:
            if (w.typical_year)
                std::snprintf(text, sizeof text, "%02d", d.month);
            else
                std::snprintf(text, sizeof text, "%04d-%02d", d.year, d.month);
            break;
        case summary_period::daily:
            if (w.typical_year)
                std::snprintf(text, sizeof text, "%02d-%02d", d.month, d.day);
            else
                std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
            break;
        }
        return text;
    }

    static std::string real(double value)
    {
        // float_text returns the end of the text, which bounds the string. Sums stay double until
        // here, so rounding to float happens once per value.
        char text[24];
        return std::string(text, float_text(static_cast<float>(value), text));
    }

    void put(const period_sums& sums)
    {
        const weather_surface& surface = sums.first.surface_given;
        bool fixed = surface.code == solar::tracking::fix;
        double azimuth = north_ ? solar::bearing_from_south(surface.azimuth) : surface.azimuth;
        // The order must match summary_columns, whose names are taken by the same index below.
        std::string texts[] = {
            quoted(period_text(sums.first)),
            quoted(std::string(code_name(surface.code))),
            real(sums.latitude),
            fixed ? real(surface.tilt) : "",
            fixed ? real(azimuth) : "",
            real(sums.hours),
            real(sums.missing_hours),
            real(sums.ghi / 1000.0),
            real(sums.dni / 1000.0),
            real(sums.dhi / 1000.0),
            real(sums.global / 1000.0),
            real(sums.direct / 1000.0),
            real(sums.sky / 1000.0),
            real(sums.ground / 1000.0),
        };
        std::string line = json_ ? "{" : "";
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            if (i > 0)
                line += ",";
            if (json_)
                line += "\"" + std::string(summary_columns[i]) + "\":";
            // An empty text, as for the tilt of a tracking surface, becomes null in JSON and an
            // empty field in CSV.
            line += texts[i].empty() && json_ ? "null" : texts[i];
        }
        out_.write(line + (json_ ? "}\n" : "\n"));
    }

    std::string quoted(const std::string& text) const { return json_ ? "\"" + text + "\"" : text; }

    output& out_;
    summary_period period_;
    bool json_;
    bool north_;
    std::vector<period_sums> sums_; // by the surface's number
};

} // namespace

std::unique_ptr<row_writer> make_summary_writer(output& out, summary_period period, bool json,
                                                bool north)
{
    return std::make_unique<summary_writer>(out, period, json, north);
}

} // namespace table
