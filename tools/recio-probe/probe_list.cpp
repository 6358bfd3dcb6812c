#include "probe.hpp"

#include "recio/statement.hpp"

namespace probe {

int run_list(const std::vector<std::string_view>& items)
{
    recio::begin_write(recio::console_unit);
    if (!add_write_items(items))
        return 2;
    recio::end_write();
    return 0;
}

} // namespace probe
