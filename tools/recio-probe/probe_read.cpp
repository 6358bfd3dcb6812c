#include "probe.hpp"

#include "platform/fd.hpp"
#include "recio/statement.hpp"

#include <bit>
#include <cstdint>

namespace probe {

namespace {

// The bits as 8 upper-case hex digits and LF, straight to standard output: they are
// the probe's answer, not a console record.
void write_bits(float value)
{
    constexpr char hex[] = "0123456789ABCDEF";
    auto bits = std::bit_cast<std::uint32_t>(value);
    char line[9];
    for (int i = 7; i >= 0; --i, bits >>= 4)
        line[i] = hex[bits & 0xF];
    line[8] = '\n';
    (void)platform::write_all(platform::stdout_fd, line, sizeof line);
}

} // namespace

int run_read_real(recio::io_state& io, const std::vector<std::string_view>& items)
{
    float value = 0.0f;
    if (!items.empty() && !parse_real_item(items.front(), value)) {
        report_bad_item(items.front(), real_item_forms);
        return 2;
    }
    recio::begin_read(io, recio::console_unit);
    recio::read_real4_item(io, value);
    recio::end_read(io);
    write_bits(value);
    return 0;
}

} // namespace probe
