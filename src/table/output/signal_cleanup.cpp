/*
 * Keeps one static record of what is to be undone, and a handler that works from that record
 * alone. Both setters hold the ending signals while they rewrite their part, so the handler does
 * not interrupt a half-copied line or name. The first non-empty setting installs the handler,
 * which then stays; an empty one only leaves it less to undo.
 */
#include "table/output/signal_cleanup.hpp"

#include "platform/fd.hpp"
#include "platform/signals.hpp"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace table {

namespace {

constexpr int ending_signals[] = {SIGINT,    SIGQUIT, SIGTERM, SIGHUP,  SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGTRAP, SIGIO,   SIGPWR};

// What the handler reads; changed only with the ending signals held.
struct cleanup_state {
    // Fixed arrays, because a signal handler must not allocate memory.
    char line[160];
    volatile std::sig_atomic_t line_size = 0;
    int directory = -1;
    char name[NAME_MAX + 1];
    volatile std::sig_atomic_t name_set = 0;
    bool installed = false;
};

cleanup_state cleanup;

void on_ending_signal(int signal)
{
    if (cleanup.line_size > 0)
        (void)platform::write_all(platform::stderr_fd, cleanup.line,
                                  static_cast<std::size_t>(cleanup.line_size));
    // The name is relative to this descriptor, which must therefore stay open while name_set is 1.
    if (cleanup.name_set)
        unlinkat(cleanup.directory, cleanup.name, 0);
    platform::die_by_signal(signal);
}

void install_once()
{
    if (cleanup.installed)
        return;
    cleanup.installed = true;
    platform::install_handler(on_ending_signal, ending_signals);
}

} // namespace

ending_signals_held::ending_signals_held() : held_(ending_signals) {}

void clear_on_signal(std::string_view bytes)
{
    ending_signals_held held;
    std::size_t size = std::min(bytes.size(), sizeof cleanup.line);
    cleanup.line_size = 0;
    if (size == 0)
        return;
    std::memcpy(cleanup.line, bytes.data(), size);
    cleanup.line_size = static_cast<std::sig_atomic_t>(size);
    install_once();
}

void remove_on_signal(int directory, std::string_view name)
{
    ending_signals_held held;
    cleanup.name_set = 0;
    // With a NAME_MAX of 255, a 255-byte name just fits with its ending zero; a longer one is not
    // recorded.
    if (name.empty() || name.size() >= sizeof cleanup.name)
        return;
    std::memcpy(cleanup.name, name.data(), name.size());
    cleanup.name[name.size()] = '\0';
    cleanup.directory = directory;
    cleanup.name_set = 1;
    install_once();
}

} // namespace table
