// Deferred interrupts, in child processes: a block holds a signal back until it ends,
// but never behind a write that cannot end; held signals wait for the hold's end.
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

// Held signals wait for the end of the hold and then arrive with their default action;
// those not named, and the mask the hold found, are left as they were.
TEST(Signals, HeldSignalsArriveWhenTheHoldEnds)
{
    constexpr int held_signals[] = {SIGUSR1, SIGTERM};
    for (int sig : held_signals) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        pid_t child = ::fork();
        if (child == 0) {
            {
                platform::signals_held hold(held_signals);
                ::raise(sig);
                sigset_t pending;
                ::sigpending(&pending);
                // Still here, with the signal waiting.
                char mark = sigismember(&pending, sig) ? 'p' : 'x';
                (void)::write(ends[1], &mark, 1);
            }
            ::_exit(4); // not reached: the held signal ends the child at the hold's end
        }
        ::close(ends[1]);
        int status = 0;
        ::waitpid(child, &status, 0);
        char mark = 0;
        EXPECT_EQ(::read(ends[0], &mark, 1), 1);
        ::close(ends[0]);
        EXPECT_EQ(mark, 'p');
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
    }
    pid_t child = ::fork();
    if (child == 0) {
        sigset_t before;
        sigemptyset(&before);
        sigaddset(&before, SIGUSR2);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        {
            platform::signals_held hold(held_signals);
        }
        sigset_t after;
        ::sigprocmask(SIG_SETMASK, nullptr, &after);
        bool same = sigismember(&after, SIGUSR2) && !sigismember(&after, SIGUSR1) &&
                    !sigismember(&after, SIGTERM);
        ::_exit(same ? 0 : 6);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

} // namespace
