#include "probe.hpp"

#include "recio/statement.hpp"

namespace probe {

namespace {

constexpr int probe_unit = 4;

// A results-file-like unit on standard output: kind 3, as_is, 1024-byte blocks, each
// record followed by CR LF; termination writes what it still holds.
void connect_standard_output(recio::io_state& io)
{
    recio::sink* output = recio::console_output_unit(io.units).output;
    auto unit = recio::make_file_record(probe_unit, output, "stdout", true);
    unit->cut_on_first_write = false;
    recio::connect_unit(io.units, std::move(unit));
}

} // namespace

int run_write(recio::io_state& io, std::string_view format_text,
              const std::vector<std::string_view>& items)
{
    connect_standard_output(io);
    recio::begin_write(io, probe_unit, format_text);
    if (!add_write_items(io, items))
        return 2;
    recio::end_write(io);
    return 0;
}

} // namespace probe
