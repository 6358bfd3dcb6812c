/*
 * Carries bytes between the units and either a platform descriptor or memory. The descriptor
 * classes pass their calls to the platform, except that closing a descriptor they do not own does
 * nothing and reports success. The memory classes work on strings, and memory_source walks its
 * pieces with an index and an offset into the current piece.
 */
#include "recio/units/sink.hpp"

#include "platform/fd.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace recio {

int descriptor_sink::write(const char* bytes, std::size_t count)
{
    return platform::write_all(fd_, bytes, count);
}

int descriptor_sink::cut(long long length) { return platform::cut_file(fd_, length); }

int descriptor_sink::close() { return owned_ ? platform::close_file(fd_) : 0; }

int memory_sink::write(const char* data, std::size_t count)
{
    bytes.append(data, count);
    return 0;
}

int memory_sink::cut(long long length)
{
    // Only shortens: a length beyond the end leaves the bytes as they are, with no padding.
    bytes.resize(std::min(bytes.size(), static_cast<std::size_t>(length)));
    return 0;
}

long descriptor_source::read_some(char* buffer, std::size_t count)
{
    return platform::read_some(fd_, buffer, count);
}

void descriptor_source::discard_typed() { platform::discard_pending_input(fd_); }

long memory_source::read_some(char* buffer, std::size_t count)
{
    while (piece_ < pieces_.size() && offset_ == pieces_[piece_].size() &&
           !pieces_[piece_].empty()) {
        ++piece_;
        offset_ = 0;
    }
    if (piece_ >= pieces_.size())
        return 0;
    const std::string& piece = pieces_[piece_];
    std::size_t take = std::min(count, piece.size() - offset_);
    std::memcpy(buffer, piece.data() + offset_, take);
    offset_ += take;
    // An empty piece passes through here too: it gives one read of 0 bytes, and the next read
    // starts on the piece after it.
    if (offset_ == piece.size()) {
        ++piece_;
        offset_ = 0;
    }
    return static_cast<long>(take);
}

// A terminal flush drops every line typed ahead, not only the rest of this one.
void memory_source::discard_typed()
{
    piece_ = pieces_.size();
    offset_ = 0;
}

std::size_t memory_source::unread() const
{
    std::size_t count = 0;
    for (std::size_t i = piece_; i < pieces_.size(); ++i)
        count += pieces_[i].size() - (i == piece_ ? offset_ : 0);
    return count;
}

} // namespace recio
