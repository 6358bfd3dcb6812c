// The pseudo-terminals of the tests. Where the machine has none (no devpts mounted on
// /dev/pts, as in some containers) the test that asks for one is skipped with that
// reason instead of failing: the fault is the machine's, not the program's.
#include "support/terminal.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace support {

namespace {

// Ends the running test as skipped: gtest takes an AssertionException as a result
// already reported, and the skip recorded before it is that result.
[[noreturn]] void skip_running_test(const std::string& why)
{
    [&] { GTEST_SKIP() << why; }();
    throw testing::AssertionException(
        testing::TestPartResult(testing::TestPartResult::kSkip, __FILE__, __LINE__, why.c_str()));
}

} // namespace

bool configure_terminal(int fd)
{
    termios mode{};
    if (::tcgetattr(fd, &mode) != 0)
        return false;
    mode.c_iflag = 0;
    mode.c_oflag = 0;
    mode.c_lflag = ICANON;
    for (cc_t& key : mode.c_cc)
        key = _POSIX_VDISABLE;
    mode.c_cc[VEOF] = 0x04;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &mode) == 0;
}

pseudo_terminal open_pseudo_terminal(int extra_flags)
{
    pseudo_terminal ends;
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | extra_flags);
    if (master < 0 && (errno == ENODEV || errno == ENOENT))
        skip_running_test(std::string("this machine has no pseudo-terminals (is devpts mounted "
                                      "on /dev/pts?): posix_openpt: ") +
                          std::strerror(errno));
    char name[128];
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        if (master >= 0)
            ::close(master);
        return ends;
    }
    int slave = ::open(name, O_RDWR | O_NOCTTY | extra_flags);
    if (slave < 0 || !configure_terminal(slave)) {
        if (slave >= 0)
            ::close(slave);
        ::close(master);
        return ends;
    }
    ends.master = master;
    ends.slave = slave;
    ends.name = name;
    return ends;
}

} // namespace support
