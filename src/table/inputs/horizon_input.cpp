#include "table/inputs/horizon_input.hpp"

#include "table/inputs/csv_input.hpp"
#include "table/values/errors.hpp"

namespace table {

namespace {

// A horizon of a point every tenth of a degree has about 40 kB; past this it is not one.
constexpr std::size_t largest_horizon = 1 << 20;

} // namespace

irradiance::horizon_profile read_horizon(int fd, const std::string& name)
{
    std::string text;
    read_pieces(fd, name, [&](std::string_view piece) {
        if (text.size() + piece.size() > largest_horizon)
            refuse(name + ": larger than " + std::to_string(largest_horizon) +
                   " bytes; a horizon has a few hundred points");
        text.append(piece);
    });
    irradiance::horizon_reading reading = irradiance::parse_horizon(text);
    if (reading.fault == irradiance::horizon_fault::none)
        return std::move(reading.profile);
    std::string where = reading.line > 0 ? ":" + std::to_string(reading.line) : "";
    refuse(name + where + ": " + reading.message);
}

} // namespace table
