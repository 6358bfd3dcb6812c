// The beam and diffuse light of a weather row that has its global horizontal
// irradiance alone, or whose model is forced on it: Erbs or DISC.
#pragma once

#include <optional>

namespace table {

enum class decompose_model { erbs, disc };

// What the command line asks: a model forced on every row, or none (then Erbs is used
// for the rows that have GHI only).
struct decompose_choice {
    std::optional<decompose_model> forced;
};

// A weather row's measured light, W/m2: GHI, and DNI and DHI where the file has them.
struct measured_light {
    double ghi = 0.0;
    std::optional<double> dni;
    std::optional<double> dhi;
};

struct split_light {
    double dni = 0.0;
    double dhi = 0.0;
    bool decomposed = false; // the two come from the model
};

// The file's DNI and DHI, or the model's from GHI, the apparent zenith (degrees), the
// day of the year and the pressure (hPa, which DISC's air mass takes).
split_light split_ghi(const decompose_choice& choice, const measured_light& light,
                      double apparent_zenith, double day_of_year, double pressure_hpa);

} // namespace table
