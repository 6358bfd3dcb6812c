#include "support/terminal.hpp"

#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

namespace support {

int file_holding(std::string_view bytes)
{
    int fd = ::memfd_create("stdin", 0);
    if (fd < 0)
        return -1;
    // A short write counts as failure too, so a descriptor returned holds every byte.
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
