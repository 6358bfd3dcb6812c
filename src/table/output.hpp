// Where the table goes: standard output, or a file that is replaced only once the
// whole table is in it. Bytes are gathered and written in large blocks.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace table {

class output {
public:
    // Standard output, named "standard output" in reports.
    output();
    // A regular file, or a name that does not exist yet, is written as a temporary
    // file beside it and renamed over it by commit; an interrupt (SIGINT, SIGTERM,
    // SIGHUP) or a failure removes the temporary file. Anything else (a device, a
    // pipe) is written directly. Throws file_failure naming `path`.
    explicit output(std::string path);
    ~output();
    output(const output&) = delete;
    output& operator=(const output&) = delete;

    // Throws file_failure, or reader_gone for a closed reader of standard output.
    void write(std::string_view bytes);
    // Room for at most `size` bytes (up to a block) to be put in place; wrote() then
    // keeps those written. This saves a copy for small pieces built one by one.
    char* room(std::size_t size);
    void wrote(std::size_t size) { used_ += size; }
    // Everything written reaches its place: the last block, and for a temporary file
    // its close and rename.
    void commit();

    // The descriptor the bytes go to (for the terminal test of the progress line).
    int descriptor() const { return fd_; }

private:
    void flush();
    void write_out(std::string_view bytes);
    void open_temporary();
    void remove_temporary() noexcept;

    std::string name_;      // as reports show it
    std::string target_;    // the file a temporary file replaces
    std::string temporary_; // empty unless one is in use
    int fd_ = -1;
    bool standard_ = false;
    bool committed_ = false;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

} // namespace table
