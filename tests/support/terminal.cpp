#include "support/terminal.hpp"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

namespace support {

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

int file_holding(std::string_view bytes)
{
    int fd = ::memfd_create("stdin", 0);
    if (fd < 0)
        return -1;
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        ::close(fd);
        return -1;
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

descriptor_swap::descriptor_swap(int target, int replacement)
    : target_(target), saved_(::dup(target))
{
    std::fflush(nullptr);
    ::dup2(replacement, target);
}

descriptor_swap::~descriptor_swap()
{
    std::fflush(nullptr);
    if (saved_ < 0) {
        ::close(target_); // it was closed before
        return;
    }
    ::dup2(saved_, target_);
    ::close(saved_);
}

} // namespace support
