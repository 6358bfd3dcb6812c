// The bytes of a weather file and the lines they make: one buffer of bounded size for
// the whole file, so that a file of any length reads in the same memory and a file
// with no line ends (/dev/zero) ends with an error instead of growing the buffer.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace weather {

// Every fault of a weather file: the text is "FILE:LINE: expected ...".
class read_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the bytes come from.
class byte_source {
public:
    virtual ~byte_source() = default;
    // Up to `most` bytes into `into`: their count, 0 at the end, -1 on a read error
    // (errno says which).
    virtual std::ptrdiff_t read(char* into, std::size_t most) = 0;
};

// An open file descriptor, standard input included; it is not closed here.
class descriptor_source : public byte_source {
public:
    explicit descriptor_source(int fd) : fd_(fd) {}
    std::ptrdiff_t read(char* into, std::size_t most) override;

private:
    int fd_;
};

// Bytes in memory, which must outlive the source.
class text_source : public byte_source {
public:
    explicit text_source(std::string_view text) : text_(text) {}
    std::ptrdiff_t read(char* into, std::size_t most) override;

private:
    std::string_view text_;
};

// The longest line a weather file may have, its line end not counted.
inline constexpr std::size_t longest_line = 65536;

// The lines of a byte source, one at a time, without their line ends (LF or CR LF) and
// without a byte-order mark at the start.
class line_source {
public:
    line_source(byte_source& in, std::string file_name);

    // The next line into `line`, valid until the next call; false at the end. A line
    // without a line end, a line too long or a read error throws read_error.
    bool next(std::string_view& line);
    // The number of the line last read, from 1.
    std::size_t number() const { return number_; }
    const std::string& file_name() const { return file_; }

private:
    bool fill();

    byte_source* in_;
    std::string file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0; // the unread bytes are [begin_, end_)
    std::size_t end_ = 0;
    std::size_t number_ = 0;
    bool at_end_ = false;
};

} // namespace weather
