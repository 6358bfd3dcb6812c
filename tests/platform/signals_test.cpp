// Deferred interrupts, in child processes: a block holds a signal back until it ends,
// but never behind a write that cannot end.
#include "platform/fd.hpp"
#include "platform/signals.hpp"
#include "support/full_pipe.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The handler of the program, without the records: a deferred signal waits.
void handler(int sig)
{
    if (platform::interrupt_deferred(sig))
        return;
    platform::die_by_signal(sig);
}

// Runs `work` in a child with the handler installed; a child still alive after five
// seconds is ended by SIGALRM. The signal that ended the child, or 0.
int signal_of(const std::function<void()>& work)
{
    pid_t child = ::fork();
    if (child == 0) {
        ::alarm(5);
        platform::install_interrupt_handler(handler);
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Sends `sig` to this process after `milliseconds`, while it may be blocked.
void signal_later(int sig, long milliseconds)
{
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = sig;
    timer_t timer{};
    ::timer_create(CLOCK_MONOTONIC, &event, &timer);
    itimerspec when{};
    when.it_value.tv_sec = milliseconds / 1000;
    when.it_value.tv_nsec = (milliseconds % 1000) * 1000000;
    ::timer_settime(timer, 0, &when, nullptr);
}

TEST(Interrupts, BlockDefersTheSignalToItsEnd)
{
    EXPECT_EQ(signal_of([] {
                  {
                      platform::interrupt_block hold;
                      ::raise(SIGTERM);
                      if (!platform::interrupt_pending())
                          ::_exit(3);
                  }
                  ::_exit(4); // not reached: the block's end raises the signal
              }),
              SIGTERM);
}

TEST(Interrupts, FirstDeferredSignalDecides)
{
    for (int first : {SIGINT, SIGHUP}) {
        EXPECT_EQ(signal_of([first] {
                      platform::interrupt_block hold;
                      ::raise(first);
                      ::raise(SIGTERM);
                  }),
                  first);
    }
}

TEST(Interrupts, SignalEndsAWriteThatBlocksInsideABlock)
{
    // Without a bound the write would wait for a reader for ever (SIGALRM).
    for (long delay : {0L, 200L}) {
        EXPECT_EQ(signal_of([delay] {
                      int fd = support::full_pipe();
                      char record[1024] = {};
                      platform::interrupt_block hold;
                      if (delay == 0)
                          ::raise(SIGTERM); // deferred before the write starts
                      else
                          signal_later(SIGTERM, delay); // arrives while it waits
                      (void)platform::write_all(fd, record, sizeof record);
                      ::_exit(5);
                  }),
                  SIGTERM)
            << "delay " << delay;
    }
}

} // namespace
