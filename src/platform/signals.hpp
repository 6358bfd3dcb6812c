// Signal handling for the process: a closed pipe must not kill the run, and an
// interrupt must let the file units keep their finished records.
#pragma once

namespace platform {

void ignore_broken_pipe();

// Installs `handler` for SIGINT, SIGTERM and SIGHUP.
void install_interrupt_handler(void (*handler)(int));

// Ends the process by `signal` with its default action, as if no handler existed.
[[noreturn]] void die_by_signal(int signal);

// Holds SIGINT, SIGTERM and SIGHUP back while a file unit's buffer is changed.
class interrupt_block {
public:
    interrupt_block();
    ~interrupt_block();
    interrupt_block(const interrupt_block&) = delete;
    interrupt_block& operator=(const interrupt_block&) = delete;

private:
    unsigned long saved_[16];
};

} // namespace platform
