// One kind of row, ROWS times, for bench/run-sky-cost to count its instructions under
// callgrind: `sky_cost KIND ROWS`. The sun positions are a fixed set of 4096 over a
// summer day at latitude 40 (the morning and evening ones in backtracking), made before
// the rows, so that two runs of different ROWS differ by the rows alone.
#include "irradiance/decompose.hpp"
#include "irradiance/sky.hpp"
#include "solar/tracker.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <vector>

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;

struct sun {
    double zenith, azimuth;
};

std::vector<sun> day_of_suns()
{
    std::vector<sun> suns;
    double phi = 40 * radians_per_degree, d = 20 * radians_per_degree;
    for (int i = 0; suns.size() < 4096; ++i) {
        double w = (-110.0 + 220.0 * (i % 4096) / 4096.0) * radians_per_degree;
        double cos_z = std::sin(phi) * std::sin(d) + std::cos(phi) * std::cos(d) * std::cos(w);
        double east = -std::cos(d) * std::sin(w);
        double north = std::cos(phi) * std::sin(d) - std::sin(phi) * std::cos(d) * std::cos(w);
        double azimuth = std::atan2(east, north) / radians_per_degree;
        suns.push_back(
            {std::acos(cos_z) / radians_per_degree, azimuth < 0 ? azimuth + 360 : azimuth});
    }
    return suns;
}

// A fixed surface's row: its incidence from the same sun, tilt 30 facing 180.
double fixed_incidence(const sun& s)
{
    double z = s.zenith * radians_per_degree;
    double cos_i = std::cos(z) * std::cos(30 * radians_per_degree) +
                   std::sin(z) * std::sin(30 * radians_per_degree) *
                       std::cos((s.azimuth - 180) * radians_per_degree);
    return std::acos(cos_i) / radians_per_degree;
}

// Every value a tracker row shows, so that none of them is left uncomputed.
double shown(const solar::tracked_surface& t)
{
    return t.tracker_theta + t.surface_tilt + t.surface_azimuth + t.incidence;
}

// The sky of one hour on a surface of tilt 30, the air mass given.
double sky_row(irradiance::sky_model model, const sun& s, double air_mass)
{
    static volatile double tilt = 30; // not folded into the row
    irradiance::poa_inputs in{tilt, 0.8, s.zenith, 600, 700, 120, 0.2, 1400, air_mass};
    return irradiance::plane_of_array(model, in).poa_global;
}

} // namespace

// Every row of one kind, the kind chosen before the loop.
template <class Row> void run(long rows, const std::vector<sun>& suns, Row row)
{
    volatile double sink = 0;
    for (long i = 0; i < rows; ++i)
        sink = row(suns[i & 4095]);
    (void)sink;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: sky_cost "
                     "fixed|track|track-tilted|dual|airmass|isotropic|perez|erbs|disc ROWS\n");
        return 2;
    }
    std::string_view kind = argv[1];
    long rows = std::atol(argv[2]);
    std::vector<sun> suns = day_of_suns();
    // Through a volatile, so that the compiler cannot fold the axis into the rows.
    volatile double axis_tilt = kind == "track-tilted" ? 10 : 0;
    volatile double cross_tilt = kind == "track-tilted" ? 5 : 0;
    auto tracker = solar::make_tracker({axis_tilt, 180, 60, 0.4, true, cross_tilt});
    if (kind == "fixed")
        run(rows, suns, fixed_incidence);
    else if (kind == "track" || kind == "track-tilted")
        run(rows, suns,
            [&](const sun& s) { return shown(solar::track(tracker, s.zenith, s.azimuth)); });
    else if (kind == "dual")
        run(rows, suns,
            [](const sun& s) { return shown(solar::track_two_axis(s.zenith, s.azimuth)); });
    else if (kind == "perez")
        run(rows, suns, [](const sun& s) { return sky_row(irradiance::sky_model::perez, s, 2); });
    else if (kind == "airmass")
        run(rows, suns, [](const sun& s) { return *irradiance::relative_air_mass(s.zenith); });
    else if (kind == "isotropic")
        run(rows, suns,
            [](const sun& s) { return sky_row(irradiance::sky_model::isotropic, s, 2); });
    else if (kind == "erbs")
        run(rows, suns, [](const sun& s) { return irradiance::erbs(500, s.zenith, 172).dni; });
    else if (kind == "disc")
        run(rows, suns, [](const sun& s) { return irradiance::disc(500, s.zenith, 172).dni; });
    else
        return 2;
    return 0;
}
