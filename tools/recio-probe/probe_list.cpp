#include "probe.hpp"

#include "recio/statement.hpp"

#include <cstdio>

namespace probe {

int run_list(const std::vector<std::string_view>& items)
{
    recio::begin_write(recio::console_unit);
    for (std::string_view item : items) {
        if (!add_write_item(item)) {
            std::fprintf(stderr, "recio-probe: bad item '%.*s'\n", static_cast<int>(item.size()),
                         item.data());
            return 2;
        }
    }
    recio::end_write();
    return 0;
}

} // namespace probe
