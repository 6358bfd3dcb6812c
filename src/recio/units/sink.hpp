// Where a unit's records go and where the console's input comes from: a small table
// of operations, so the record layer never knows whether bytes meet a descriptor or
// memory. Calls go per record or per block, never per character.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace recio {

class sink {
public:
    virtual ~sink() = default;
    // Writes all `count` bytes: 0, or the errno of the failure (some of the bytes may
    // have been written by then). The sink's own write loop resumes short writes.
    virtual int write(const char* bytes, std::size_t count) = 0;
    // Sets the length of what was written to `length`: 0, or errno.
    virtual int cut(long long length) = 0;
    // Ends the sink's use by its unit: 0, or errno.
    virtual int close() = 0;

protected:
    sink() = default;
    sink(const sink&) = default;
    sink& operator=(const sink&) = default;
};

// A descriptor, given at set-up or opened by a connection; `owned` ones are closed
// by close(). Its write is the platform's write loop.
class descriptor_sink final : public sink {
public:
    explicit descriptor_sink(int fd, bool owned = false) : fd_(fd), owned_(owned) {}
    int write(const char* bytes, std::size_t count) override;
    int cut(long long length) override;
    int close() override;

private:
    int fd_;
    bool owned_;
};

// Everything written, in memory.
class memory_sink : public sink {
public:
    std::string bytes;

    int write(const char* data, std::size_t count) override;
    int cut(long long length) override;
    int close() override { return 0; }
};

class source {
public:
    virtual ~source() = default;
    // One read of at most `count` bytes: the bytes read, 0 at the end, or -errno.
    virtual long read_some(char* buffer, std::size_t count) = 0;
    // Drops what was typed but not read yet, so the shell does not get it.
    virtual void discard_typed() = 0;

protected:
    source() = default;
    source(const source&) = default;
    source& operator=(const source&) = default;
};

class descriptor_source final : public source {
public:
    explicit descriptor_source(int fd) : fd_(fd) {}
    long read_some(char* buffer, std::size_t count) override;
    void discard_typed() override;

private:
    int fd_;
};

// Bytes in memory, in pieces: each read takes at most the rest of one piece, as a
// terminal gives one typed line per read; one piece acts as a file or a pipe.
class memory_source final : public source {
public:
    explicit memory_source(std::string bytes) : pieces_{std::move(bytes)} {}
    explicit memory_source(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
    long read_some(char* buffer, std::size_t count) override;
    void discard_typed() override;
    // Bytes not read yet.
    std::size_t unread() const;

private:
    std::vector<std::string> pieces_;
    std::size_t piece_ = 0;
    std::size_t offset_ = 0;
};

} // namespace recio
