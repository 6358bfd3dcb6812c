/*
 * Writes all items as one console statement without a format; a bad item yields 2.
 */
#include "probe.hpp"

#include "recio/statement.hpp"

namespace probe {

int run_list(recio::io_state& io, const std::vector<std::string_view>& items)
{
    recio::begin_write(io, recio::console_unit);
    if (!add_write_items(io, items))
        return 2;
    recio::end_write(io);
    return 0;
}

} // namespace probe
