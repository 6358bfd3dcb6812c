/*
 * Turns a byte stream into lines held in one fixed buffer. The sources deliver raw bytes; next()
 * searches the unread range for a line feed and calls fill() for more when there is none. The view
 * it hands out points into that buffer, and a later fill() moves the bytes under it, so callers
 * copy what they keep.
 */
#include "weather/lines.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace weather {

namespace {

// The buffer holds a whole line and its line end (CR LF).
constexpr std::size_t buffer_size = longest_line + 2;

} // namespace

std::ptrdiff_t descriptor_source::read(char* into, std::size_t most)
{
    for (;;) {
        ssize_t got = ::read(fd_, into, most);
        // A signal that interrupts the call is no fault, so the read is repeated; 0 and other
        // errors go to the caller.
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

std::ptrdiff_t text_source::read(char* into, std::size_t most)
{
    std::size_t count = most < text_.size() ? most : text_.size();
    std::memcpy(into, text_.data(), count);
    // Dropping what was copied makes the next call go on from there, until an empty rest gives 0,
    // the end.
    text_.remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
}

// Only a pointer to `in` is kept, so it must outlive this object.
line_source::line_source(byte_source& in, std::string file_name)
    : in_(&in), file_(std::move(file_name)), buffer_(new char[buffer_size])
{
}

// Moves the unread bytes to the front and reads more behind them; false when the
// source has ended.
bool line_source::fill()
{
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // There must be room left here: a read of 0 bytes would look like the end, so next() checks
    // for a full buffer first.
    std::ptrdiff_t got = in_->read(buffer_.get() + end_, buffer_size - end_);
    if (got < 0)
        throw read_error(file_ + ":" + std::to_string(number_ + 1) +
                         ": expected to read the file: " + std::strerror(errno));
    end_ += static_cast<std::size_t>(got);
    return got > 0;
}

bool line_source::next(std::string_view& line)
{
    std::size_t scanned = begin_;
    const char* found = nullptr;
    while (!(found = static_cast<const char*>(
                 std::memchr(buffer_.get() + scanned, '\n', end_ - scanned)))) {
        // Bytes already searched are not searched again: with begin_ 100 and end_ 150, fill()
        // moves them to 0-49 and the search resumes at 50.
        scanned = end_ - begin_;
        if (at_end_ || end_ - begin_ == buffer_size || !fill()) {
            at_end_ = true;
            break;
        }
    }
    if (!found) {
        // Nothing unread means the last line was complete; leftover bytes are a line cut short or
        // too long.
        if (begin_ == end_)
            return false;
        ++number_;
        std::string where = file_ + ":" + std::to_string(number_) + ": expected ";
        if (end_ - begin_ == buffer_size)
            throw read_error(where + "a line of at most " + std::to_string(longest_line) +
                             " bytes");
        throw read_error(where + "a line end at the end of the file");
    }
    const char* start = buffer_.get() + begin_;
    std::size_t length = static_cast<std::size_t>(found - start);
    begin_ += length + 1;
    if (length > 0 && start[length - 1] == '\r')
        --length;
    // A line of 65537 bytes ending in LF alone still fits the buffer of 65538, so the limit is
    // checked here too.
    if (length > longest_line) {
        ++number_;
        throw read_error(file_ + ":" + std::to_string(number_) + ": expected a line of at most " +
                         std::to_string(longest_line) + " bytes");
    }
    line = std::string_view(start, length);
    if (++number_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    return true;
}

} // namespace weather
