#include "probe.hpp"

#include "recio/connect.hpp"
#include "recio/records.hpp"
#include "recio/statement.hpp"

namespace probe {

int run_open(std::string_view name, const std::vector<std::string_view>& lines)
{
    recio::open_unit(4, name.data(), static_cast<int>(name.size()));
    for (std::string_view line : lines) {
        recio::begin_write(4, "(A)");
        recio::write_text_item(line.data(), static_cast<int>(line.size()));
        recio::end_write();
    }
    recio::close_unit(4);
    return 0;
}

} // namespace probe
