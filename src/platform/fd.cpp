#include "platform/fd.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

bool has_mode(int fd, mode_t type)
{
    struct stat info {};
    return fstat(fd, &info) == 0 && (info.st_mode & S_IFMT) == type;
}

} // namespace

bool is_char_device(int fd) { return has_mode(fd, S_IFCHR); }
bool is_regular_file(int fd) { return has_mode(fd, S_IFREG); }
bool is_directory(int fd) { return has_mode(fd, S_IFDIR); }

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

int write_all(int fd, const void* bytes, std::size_t count)
{
    const char* next = static_cast<const char*>(bytes);
    while (count > 0) {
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

bool name_exists(const char* name)
{
    struct stat info {};
    return ::stat(name, &info) == 0;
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
