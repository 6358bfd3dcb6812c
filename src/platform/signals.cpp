#include "platform/signals.hpp"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace platform {

namespace {

volatile std::sig_atomic_t block_depth = 0;
volatile std::sig_atomic_t deferred_signal = 0;

// Ctrl-C, Ctrl-\ (quit), kill and a hang-up: each waits for a record being written.
constexpr int interrupt_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

} // namespace

void ignore_broken_pipe() { std::signal(SIGPIPE, SIG_IGN); }

void ignore_file_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

void install_interrupt_handler(void (*handler)(int))
{
    install_handler(handler, interrupt_signals);
}

void install_handler(void (*handler)(int), std::span<const int> signals)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int sig : signals)
        sigaddset(&action.sa_mask, sig);
    action.sa_flags = 0;
    for (int sig : signals) {
        // A signal ignored at start stays ignored: nohup and a background job of a
        // shell rely on that.
        struct sigaction inherited {};
        if (sigaction(sig, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &action, nullptr);
    }
}

void die_by_signal(int sig)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

interrupt_block::interrupt_block()
{
    block_depth = block_depth + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

interrupt_block::~interrupt_block()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    block_depth = block_depth - 1;
    if (block_depth == 0 && deferred_signal != 0) {
        int sig = deferred_signal;
        deferred_signal = 0;
        raise(sig);
    }
}

bool interrupt_deferred(int sig) noexcept
{
    if (block_depth == 0)
        return false;
    // The first signal decides; later ones only find it deferred already.
    if (deferred_signal == 0)
        deferred_signal = sig;
    return true;
}

bool interrupt_pending() noexcept { return deferred_signal != 0; }

void raise_pending_interrupt() noexcept
{
    int sig = deferred_signal;
    deferred_signal = 0;
    block_depth = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    raise(sig);
    // Only when the signal is blocked, inside the handler itself: it ends the run here.
    die_by_signal(sig);
}

} // namespace platform
