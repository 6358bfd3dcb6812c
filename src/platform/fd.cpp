#include "platform/fd.hpp"

#include "platform/signals.hpp"

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

bool closed_at_start[3] = {};

bool has_mode(int fd, mode_t type)
{
    struct stat info {};
    return fstat(fd, &info) == 0 && (info.st_mode & S_IFMT) == type;
}

// Opens /dev/null as `fd`, which must be the lowest free descriptor or be freed.
bool open_placeholder(int fd)
{
    int flags = (fd == stdin_fd ? O_WRONLY : O_RDONLY) | O_NOCTTY;
    int opened = ::open("/dev/null", flags);
    if (opened < 0)
        return false;
    if (opened != fd) {
        bool moved = ::dup2(opened, fd) == fd;
        ::close(opened);
        return moved;
    }
    return true;
}

// Whether a write on `fd` can go ahead without waiting (or fails at once).
bool takes_bytes_now(int fd)
{
    pollfd query{fd, POLLOUT, 0};
    return ::poll(&query, 1, 0) > 0;
}

} // namespace

bool hold_closed_standard_fds()
{
    // In order, so that each closed descriptor is the lowest free one when it is filled.
    for (int fd : {stdin_fd, stdout_fd, stderr_fd}) {
        closed_at_start[fd] = ::fcntl(fd, F_GETFD) < 0 && errno == EBADF;
        if (closed_at_start[fd] && !open_placeholder(fd))
            return false;
    }
    return true;
}

bool is_char_device(int fd)
{
    if (fd >= 0 && fd <= stderr_fd && closed_at_start[fd])
        return false;
    return has_mode(fd, S_IFCHR);
}
bool is_regular_file(int fd) { return has_mode(fd, S_IFREG); }
bool is_directory(int fd) { return has_mode(fd, S_IFDIR); }

bool same_regular_file(int fd, int other)
{
    struct stat a {};
    struct stat b {};
    return ::fstat(fd, &a) == 0 && ::fstat(other, &b) == 0 && S_ISREG(a.st_mode) &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

long read_some(int fd, void* buffer, std::size_t count)
{
    for (;;) {
        ssize_t got = ::read(fd, buffer, count);
        if (got >= 0)
            return static_cast<long>(got);
        if (errno != EINTR)
            return -errno;
    }
}

int write_rest(int fd, const char* bytes, std::size_t count)
{
    const char* next = bytes;
    while (count > 0) {
        // A deferred interrupt never waits for a write that may not end (a FIFO
        // nobody reads): no write that would wait is started or, after EINTR or a
        // partial write, retried; the interrupt is raised and the rest is lost.
        if (interrupt_pending() && !takes_bytes_now(fd))
            raise_pending_interrupt();
        ssize_t done = ::write(fd, next, count);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (done == 0)
            return EIO;
        next += done;
        count -= static_cast<std::size_t>(done);
    }
    return 0;
}

int finish_write(int fd, const char* bytes, std::size_t count, ssize_t done)
{
    if (done < 0)
        return errno == EINTR ? write_rest(fd, bytes, count) : errno;
    if (done == 0)
        return EIO;
    auto taken = static_cast<std::size_t>(done);
    return write_rest(fd, bytes + taken, count - taken);
}

name_kind kind_of_name(const char* name)
{
    struct stat info {};
    if (::stat(name, &info) != 0)
        return name_kind::missing;
    return S_ISFIFO(info.st_mode) ? name_kind::fifo : name_kind::other;
}

int open_file(const char* name, open_action action, bool create_exclusive)
{
    int flags = O_CLOEXEC | O_NOCTTY;
    switch (action) {
    case open_action::read_write:
        flags |= O_RDWR;
        break;
    case open_action::read_only:
        flags |= O_RDONLY;
        break;
    case open_action::write_only:
        flags |= O_WRONLY;
        break;
    }
    if (create_exclusive)
        flags |= O_CREAT | O_EXCL;
    for (;;) {
        int fd = ::open(name, flags, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EINTR)
            return -errno;
    }
}

int cut_file(int fd, off_t length)
{
    // A file that already has that length needs no cut, even where it may not be changed.
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size == length)
        return 0;
    return ::ftruncate(fd, length) == 0 ? 0 : errno;
}

int close_file(int fd) { return ::close(fd) == 0 ? 0 : errno; }

void discard_pending_input(int fd) { ::tcflush(fd, TCIFLUSH); }

} // namespace platform
