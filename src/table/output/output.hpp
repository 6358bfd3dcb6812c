// Where the table goes: standard output, a file that is replaced only once the whole
// table is in it, a device or an open descriptor written in place, or memory. Bytes
// are gathered and written in large blocks.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace table {

class new_file;

// A table kept in memory, for a run in memory (the fuzz target's).
struct memory_output {
    std::string& bytes;
};

class output {
public:
    // Standard output, named "standard output" in reports.
    output();
    // What `path` names once its symbolic links are followed one by one:
    // - a descriptor of this process (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is
    //   written through, in place, as standard output is; one that is not open is
    //   EBADF, and another process's regular file too (it cannot be written in place);
    // - a regular file, or a name that does not exist yet (also at the end of a link),
    //   gets the table through a new file in its directory, named at commit
    //   (new_file.hpp): the links stay, a failure or a signal leaves nothing behind;
    // - anything else (a device, a pipe) is written directly.
    // Throws file_failure naming `path`.
    explicit output(std::string path);
    explicit output(memory_output memory);
    ~output();
    output(const output&) = delete;
    output& operator=(const output&) = delete;

    // Throws file_failure, or reader_gone for a closed reader of standard output (or of
    // a descriptor named so).
    void write(std::string_view bytes);
    // Room for at most `size` bytes (up to a block) to be put in place; wrote() then
    // keeps those written. This saves a copy for small pieces built one by one.
    char* room(std::size_t size);
    void wrote(std::size_t size) { used_ += size; }
    // Everything written reaches its place: the last block, and for a file its name.
    void commit();

    // The descriptor the bytes go to (for the terminal test of the progress line); -1
    // for memory.
    int descriptor() const { return fd_; }

private:
    void flush();
    void write_out(std::string_view bytes);

    std::string name_; // as reports show it
    int fd_ = -1;
    bool owned_ = false;      // opened here, closed at commit (a device)
    bool quiet_pipe_ = false; // a closed reader ends the run quietly
    std::string* memory_ = nullptr;
    std::unique_ptr<new_file> file_;
    bool committed_ = false;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

} // namespace table
