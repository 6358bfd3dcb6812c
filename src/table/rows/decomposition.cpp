/*
 * Chooses between a weather row's measured beam and diffuse light and a model's split of its GHI.
 */
#include "table/rows/decomposition.hpp"

#include "irradiance/decompose.hpp"

namespace table {

split_light split_ghi(const decompose_choice& choice, const measured_light& light,
                      double apparent_zenith, double day_of_year, double pressure_hpa)
{
    // Both values are needed: a row with DNI but no DHI goes to the model, which replaces its DNI
    // too.
    if (!choice.forced && light.dni && light.dhi)
        return {*light.dni, *light.dhi, false};
    irradiance::decomposition parts =
        choice.forced.value_or(decompose_model::erbs) == decompose_model::disc
            ? irradiance::disc(light.ghi, apparent_zenith, day_of_year, pressure_hpa)
            : irradiance::erbs(light.ghi, apparent_zenith, day_of_year);
    return {parts.dni, parts.dhi, true};
}

} // namespace table
