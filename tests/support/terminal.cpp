#include "support/terminal.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

namespace support {

pseudo_terminal open_pseudo_terminal()
{
    pseudo_terminal ends;
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0)
            ::close(master);
        return ends;
    }
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        ::close(master);
        return ends;
    }
    termios mode{};
    ::tcgetattr(slave, &mode);
    mode.c_iflag = 0;
    mode.c_oflag = 0;
    mode.c_lflag = ICANON;
    for (cc_t& key : mode.c_cc)
        key = _POSIX_VDISABLE;
    mode.c_cc[VEOF] = 0x04;
    mode.c_cc[VMIN] = 1;
    ::tcsetattr(slave, TCSANOW, &mode);
    ends.master = master;
    ends.slave = slave;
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

} // namespace support
