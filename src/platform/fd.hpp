// The operating-system calls the record layer needs, and nothing more.
#pragma once

#include "platform/signals.hpp"

#include <cstddef>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

inline constexpr int stdin_fd = 0;
inline constexpr int stdout_fd = 1;
inline constexpr int stderr_fd = 2;

// At start-up: each of descriptors 0, 1 and 2 that is closed gets /dev/null opened
// in the direction that fails every transfer with EBADF (0 write-only, 1 and 2
// read-only), so that it still behaves as closed and no file opened later takes its
// number. False when a placeholder cannot be opened.
bool hold_closed_standard_fds();

// A terminal and /dev/null both count: the console rules follow the device kind. A
// standard descriptor that was closed at start-up is none.
bool is_char_device(int fd);
bool is_regular_file(int fd);
bool is_directory(int fd);
// Both are open on one regular file (the same device and inode).
bool same_regular_file(int fd, int other);

// One read of at most `count` bytes, retried on EINTR. Bytes read, or -errno.
long read_some(int fd, void* buffer, std::size_t count);

// Writes every byte, retrying EINTR and partial writes. 0, or the errno of the failure.
// While an interrupt is deferred (signals.hpp) it makes no write that would wait:
// the interrupt is raised instead. Async-signal-safe. One write that takes every
// byte is the common case, kept inline; write_rest does the rest.
int write_rest(int fd, const char* bytes, std::size_t count);
// After a first write of all `count` bytes that did `done` (negative: errno tells why).
int finish_write(int fd, const char* bytes, std::size_t count, ssize_t done);

inline int write_all(int fd, const void* bytes, std::size_t count)
{
    const char* next = static_cast<const char*>(bytes);
    if (count == 0 || interrupt_pending())
        return write_rest(fd, next, count);
    ssize_t done = ::write(fd, next, count);
    if (done == static_cast<ssize_t>(count))
        return 0;
    return finish_write(fd, next, count, done);
}

enum class open_action { read_write, read_only, write_only };

enum class name_kind { missing, fifo, other };
// What `name` stands for now (one stat(2)).
name_kind kind_of_name(const char* name);
// Opens `name`; with `create_exclusive` the file must not exist yet. fd, or -errno.
int open_file(const char* name, open_action action, bool create_exclusive);
// Sets the file's length. 0, or errno.
int cut_file(int fd, off_t length);
// 0, or errno.
int close_file(int fd);
// Throws away what was typed at a terminal but not yet read.
void discard_pending_input(int fd);

} // namespace platform
