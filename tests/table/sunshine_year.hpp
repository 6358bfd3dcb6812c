// A year of records for the sunshine charts, from a simple clear sky (not the program's
// models): the sun from the declination and the hour angle, the beam weakened by the air
// mass, a fixed share of diffuse light, and the irradiance on a tilted surface from the
// angle of incidence. Enough to give each chart the shape of a real year.
#pragma once

#include "table/chart/chart.hpp"
#include "table/chart/sunshine.hpp"
#include "table/output/output.hpp"
#include "table/values/dates.hpp"

#include "command_line.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace table_test {

struct clear_sky_site {
    double latitude = 52;
    std::vector<std::pair<double, double>> surfaces; // tilt, azimuth from due south
    int per_hour = 1;
};

inline double to_radians(double degrees) { return degrees * std::numbers::pi / 180; }

// The records of a year of 365 days, surface after surface in each interval.
inline std::vector<table::chart::sunshine_record> clear_sky_year(const clear_sky_site& site)
{
    std::vector<table::chart::sunshine_record> records;
    double phi = to_radians(site.latitude);
    double interval = 1.0 / site.per_hour;
    for (int n = 1; n <= 365; ++n) {
        table::civil_date date = table::date_of(table::serial_of({2025, 1, 1}) + n - 1);
        double delta = to_radians(23.45 * std::sin(2 * std::numbers::pi * (284 + n) / 365.0));
        double set_angle = std::acos(std::clamp(-std::tan(phi) * std::tan(delta), -1.0, 1.0));
        double half_day = set_angle * 180 / std::numbers::pi / 15;
        for (int k = 0; k < 24 * site.per_hour; ++k) {
            double start = k * interval;
            double omega = to_radians((start + interval / 2 - 12) * 15);
            double cos_zenith =
                std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(omega);
            double dni = cos_zenith > 0.01 ? 900 * std::exp(-0.12 / cos_zenith) : 0;
            double dhi = cos_zenith > 0 ? 110 * std::sqrt(cos_zenith) : 0;
            double ghi = dni * std::max(cos_zenith, 0.0) + dhi;
            double sin_zenith = std::sqrt(std::max(0.0, 1 - cos_zenith * cos_zenith));
            // The sun's azimuth from due south, west positive.
            double sun_azimuth = std::atan2(std::sin(omega) * std::cos(delta),
                                            std::cos(omega) * std::cos(delta) * std::sin(phi) -
                                                std::sin(delta) * std::cos(phi));
            for (std::size_t s = 0; s < site.surfaces.size(); ++s) {
                auto [tilt, azimuth] = site.surfaces[s];
                double beta = to_radians(tilt);
                double cos_incidence =
                    cos_zenith * std::cos(beta) +
                    sin_zenith * std::sin(beta) * std::cos(sun_azimuth - to_radians(azimuth));
                table::chart::sunshine_record r;
                r.has_data = true;
                r.month = date.month;
                r.day = date.day;
                r.hour = start;
                r.interval = interval;
                r.ghi = ghi;
                r.value = dni * std::max(cos_incidence, 0.0) + dhi * (1 + std::cos(beta)) / 2 +
                          0.2 * ghi * (1 - std::cos(beta)) / 2;
                r.sunrise = half_day > 0 && half_day < 12 ? 12 - half_day : NAN;
                r.sunset = half_day > 0 && half_day < 12 ? 12 + half_day : NAN;
                r.surface = s;
                r.tilt = tilt;
                r.azimuth = azimuth;
                records.push_back(r);
            }
        }
    }
    return records;
}

// The chart `kind` of `records` through the charts' entry, each record read in for one
// row.
inline std::string sunshine_chart(table::chart::sunshine_kind kind,
                                  const std::vector<table::chart::sunshine_record>& records,
                                  table::chart::sunshine_input input)
{
    std::string bytes;
    {
        table::output out(table::memory_output{bytes});
        std::size_t next = 0;
        input.read = [&](const table::table_row&) { return records[next++]; };
        table::request wanted = request_of("-l 0 -d 1 --times 0:24:1 -f svg");
        table::chart::chart_extras extras;
        extras.sunshine_chart = {kind, std::move(input)};
        auto writer = table::chart::make_writer(out, wanted, {}, {}, std::move(extras));
        writer->begin();
        table::table_row row;
        for (std::size_t i = 0; i < records.size(); ++i)
            writer->row(row);
        writer->end();
        out.commit();
    }
    return bytes;
}

} // namespace table_test
