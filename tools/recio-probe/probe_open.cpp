/*
 * Runs one formatted write statement per line between opening and closing a unit.
 */
#include "probe.hpp"

#include "recio/statement.hpp"

namespace probe {

int run_open(recio::io_state& io, std::string_view name, const std::vector<std::string_view>& lines)
{
    recio::open_unit(io, 4, name.data(), static_cast<int>(name.size()));
    // With no lines, the unit is still opened and closed.
    for (std::string_view line : lines) {
        recio::begin_write(io, 4, "(A)");
        recio::write_text_item(io, line.data(), static_cast<int>(line.size()));
        recio::end_write(io);
    }
    recio::close_unit(io, 4);
    return 0;
}

} // namespace probe
