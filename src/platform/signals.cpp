#include "platform/signals.hpp"

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace platform {

namespace {

sigset_t interrupt_set()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void ignore_broken_pipe() { std::signal(SIGPIPE, SIG_IGN); }

void install_interrupt_handler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = interrupt_set();
    action.sa_flags = 0;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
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

static_assert(sizeof(sigset_t) <= sizeof(unsigned long) * 16);

interrupt_block::interrupt_block()
{
    sigset_t set = interrupt_set();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &set, &old);
    std::memcpy(saved_, &old, sizeof old);
}

interrupt_block::~interrupt_block()
{
    sigset_t old;
    std::memcpy(&old, saved_, sizeof old);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

} // namespace platform
