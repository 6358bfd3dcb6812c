// A pipe whose buffer is full and whose reader never reads, like a FIFO nobody reads:
// a write to it blocks until a signal ends the wait.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace support {

// The write end, blocking; the read end stays open, unread. -1 when no pipe was made.
inline int full_pipe()
{
    int ends[2];
    if (::pipe(ends) != 0)
        return -1;
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    char chunk[4096] = {};
    while (::write(ends[1], chunk, sizeof chunk) > 0) {
    }
    ::fcntl(ends[1], F_SETFL, 0);
    return ends[1];
}

} // namespace support
