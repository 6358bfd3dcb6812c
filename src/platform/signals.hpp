// Signal handling for the process: a closed pipe must not kill the run, and an
// interrupt must not end it while a record is being written to its file.
#pragma once

#include <span>

namespace platform {

void ignore_broken_pipe();
// A write beyond the file-size limit then fails with EFBIG instead of killing.
void ignore_file_size_limit();

// Installs `handler` for SIGINT, SIGQUIT, SIGTERM and SIGHUP, each blocked while it runs;
// one that the process was started with ignored stays ignored.
void install_interrupt_handler(void (*handler)(int));
// The same for the signals given, each blocking all of them while it runs.
void install_handler(void (*handler)(int), std::span<const int> signals);

// Ends the process by `signal` with its default action, as if no handler existed.
[[noreturn]] void die_by_signal(int signal);

// While one of these lives, a file unit's records are being made and written: the
// interrupt handler only notes its signal (see interrupt_deferred), and the signal is
// raised again when the last block ends, so a write the file took only part of is cut
// back first. A flag rather than the signal mask: two system calls per statement
// would cost more than the statement.
class interrupt_block {
public:
    interrupt_block();
    ~interrupt_block();
    interrupt_block(const interrupt_block&) = delete;
    interrupt_block& operator=(const interrupt_block&) = delete;
};

// For the handler: true when a block is in force; the signal is then raised again
// at its end. Only the first signal deferred is kept. Async-signal-safe.
bool interrupt_deferred(int signal) noexcept;

// Whether a deferred signal waits for the end of a block.
bool interrupt_pending() noexcept;

// Ends every block and raises the deferred signal now, for a write that would keep
// it waiting without end. Async-signal-safe.
[[noreturn]] void raise_pending_interrupt() noexcept;

} // namespace platform
