#include "probe.hpp"

#include "platform/fd.hpp"
#include "recio/statement.hpp"
#include "recio/unit.hpp"

namespace probe {

namespace {

constexpr int probe_unit = 4;

// A results-file-like unit on standard output: kind 3, as_is, 1024-byte blocks, each
// record followed by CR LF; termination writes what it still holds.
void connect_standard_output()
{
    auto unit = recio::make_file_record(probe_unit, platform::stdout_fd, "stdout", true);
    unit->owns_handle = false;
    unit->cut_on_first_write = false;
    recio::connect_unit(std::move(unit));
}

} // namespace

int run_write(std::string_view format_text, const std::vector<std::string_view>& items)
{
    connect_standard_output();
    recio::begin_write(probe_unit, format_text);
    if (!add_write_items(items))
        return 2;
    recio::end_write();
    return 0;
}

} // namespace probe
