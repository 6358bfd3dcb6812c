#include "recio/process.hpp"

#include "platform/fd.hpp"
#include "platform/signals.hpp"
#include "recio/statement.hpp"

namespace recio {

// A file unit's buffer never holds a finished record when the handler may run: each
// reaches the file when it ends, inside a statement that holds the signal back until
// then. So nothing is left to save.
void on_interrupt(int signal)
{
    if (platform::interrupt_deferred(signal))
        return;
    platform::die_by_signal(signal);
}

standard_console::standard_console()
    : input_(platform::stdin_fd), output_(platform::stdout_fd), errors_(platform::stderr_fd),
      input_is_device_(platform::is_char_device(platform::stdin_fd)),
      output_is_device_(input_is_device_ && platform::is_char_device(platform::stdout_fd))
{
}

console_setup standard_console::setup()
{
    return {&input_, &output_, &errors_, input_is_device_, output_is_device_};
}

void termination(io_state& io)
{
    abandon_statements(io);
    close_all_units(io.units);
    write_console_line_end(io.units);
}

void attach_to_exit(io_state& io, runtime::exit_path& exit)
{
    exit.register_routine([&io] { termination(io); });
}

} // namespace recio
