// Reads requests, one a line, and writes the project's answer to each on a line of its
// own, for bench/sky-peer-check to hold beside an independent implementation:
//   track ZENITH AZIMUTH AXIS_TILT AXIS_AZIMUTH GCR MAX_ANGLE BACKTRACK CROSS_TILT
//     -> theta surface_tilt surface_azimuth incidence
//   poa MODEL TILT SURFACE_AZIMUTH ZENITH AZIMUTH GHI DNI DHI ALBEDO DAY
//     -> global direct sky ground isotropic circumsolar horizon   (MODEL 0 to 3)
//   erbs GHI ZENITH DAY -> dni dhi kt
//   disc GHI ZENITH DAY PRESSURE_HPA -> dni kt air_mass
#include "irradiance/decompose.hpp"
#include "irradiance/sky.hpp"
#include "solar/tracker.hpp"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>

namespace {

double cosd(double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }
double sind(double degrees) { return std::sin(degrees * std::numbers::pi / 180.0); }

void answer_track(std::istream& in)
{
    double zenith, azimuth, bt;
    solar::tracker_axis axis;
    in >> zenith >> azimuth >> axis.axis_tilt >> axis.axis_azimuth >> axis.gcr >> axis.max_angle >>
        bt >> axis.cross_axis_tilt;
    axis.backtrack = bt != 0;
    auto s = solar::track(solar::make_tracker(axis), zenith, azimuth);
    std::printf("%.17g %.17g %.17g %.17g\n", s.tracker_theta, s.surface_tilt, s.surface_azimuth,
                s.incidence);
}

void answer_poa(std::istream& in)
{
    int model;
    double surface_azimuth, azimuth, day;
    irradiance::poa_inputs p;
    in >> model >> p.tilt >> surface_azimuth >> p.apparent_zenith >> azimuth >> p.ghi >> p.dni >>
        p.dhi >> p.albedo >> day;
    p.cos_incidence = cosd(p.apparent_zenith) * cosd(p.tilt) +
                      sind(p.apparent_zenith) * sind(p.tilt) * cosd(azimuth - surface_azimuth);
    p.dni_extra = irradiance::extraterrestrial_normal(day);
    p.air_mass = irradiance::relative_air_mass(p.apparent_zenith).value_or(0.0);
    auto r = irradiance::plane_of_array(static_cast<irradiance::sky_model>(model), p);
    std::printf("%.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", r.poa_global, r.poa_direct,
                r.poa_sky_diffuse, r.poa_ground_diffuse, r.poa_isotropic, r.poa_circumsolar,
                r.poa_horizon);
}

} // namespace

int main()
{
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "track") {
            answer_track(in);
        } else if (kind == "poa") {
            answer_poa(in);
        } else if (kind == "erbs") {
            double ghi, zenith, day;
            in >> ghi >> zenith >> day;
            auto d = irradiance::erbs(ghi, zenith, day);
            std::printf("%.17g %.17g %.17g\n", d.dni, d.dhi, d.kt);
        } else if (kind == "disc") {
            double ghi, zenith, day, pressure;
            in >> ghi >> zenith >> day >> pressure;
            auto d = irradiance::disc(ghi, zenith, day, pressure);
            std::printf("%.17g %.17g %.17g\n", d.dni, d.kt, d.air_mass);
        } else {
            std::printf("?\n");
        }
    }
    return 0;
}
