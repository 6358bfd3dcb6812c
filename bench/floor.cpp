// The floor of the whole-program benchmark: replays a recorded session's reads of
// standard input and writes to the console and the results file, and does nothing
// else, so its time is what the same system calls cost without any of the program's
// own work.
//
// Usage: floor RECORDING [--check]
//
// The recording (made by bench/record-floor) is a sequence of calls, each a one-byte
// op followed by native 32-bit fields:
//   'R' size got bytes[got]         read(0, buffer, size); the bytes the program got
//   'W' fd length bytes[length]     write(fd, bytes, length)
//   'O' flags mode fd length name   open(name, flags, mode) of the results file
//   'C' fd                          close(fd) of the results file
// Besides these calls the floor maps the recording (open, fstat, mmap, close) before
// the first one. --check also compares every read with the recorded bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

namespace {

struct cursor {
    const unsigned char* next;
    const unsigned char* end;
};

struct replay_state {
    int recorded_file_fd = -1;
    int file_fd = -1;
    long failures = 0;
    bool check = false;
    unsigned char buffer[65536];
};

bool take_u32(cursor& in, std::uint32_t& value)
{
    if (in.end - in.next < 4)
        return false;
    std::memcpy(&value, in.next, 4);
    in.next += 4;
    return true;
}

bool take_bytes(cursor& in, std::uint32_t length, const unsigned char*& bytes)
{
    if (static_cast<std::uint32_t>(in.end - in.next) < length)
        return false;
    bytes = in.next;
    in.next += length;
    return true;
}

// The results file keeps its recorded descriptor number unless the floor got another.
int actual_fd(const replay_state& state, int fd)
{
    return fd == state.recorded_file_fd ? state.file_fd : fd;
}

bool replay_read(cursor& in, replay_state& state)
{
    std::uint32_t size = 0;
    std::uint32_t got = 0;
    const unsigned char* bytes = nullptr;
    if (!take_u32(in, size) || !take_u32(in, got) || !take_bytes(in, got, bytes) ||
        size > sizeof state.buffer)
        return false;
    ssize_t n = read(0, state.buffer, size);
    if (state.check && (n != static_cast<ssize_t>(got) || std::memcmp(state.buffer, bytes, got)))
        ++state.failures;
    return true;
}

bool replay_write(cursor& in, replay_state& state)
{
    std::uint32_t fd = 0;
    std::uint32_t length = 0;
    const unsigned char* bytes = nullptr;
    if (!take_u32(in, fd) || !take_u32(in, length) || !take_bytes(in, length, bytes))
        return false;
    if (write(actual_fd(state, static_cast<int>(fd)), bytes, length) !=
        static_cast<ssize_t>(length))
        ++state.failures;
    return true;
}

bool replay_open(cursor& in, replay_state& state)
{
    std::uint32_t flags = 0;
    std::uint32_t mode = 0;
    std::uint32_t fd = 0;
    std::uint32_t length = 0;
    const unsigned char* name = nullptr;
    if (!take_u32(in, flags) || !take_u32(in, mode) || !take_u32(in, fd) || !take_u32(in, length) ||
        !take_bytes(in, length, name) || length >= 4096)
        return false;
    char path[4096];
    std::memcpy(path, name, length);
    path[length] = '\0';
    state.recorded_file_fd = static_cast<int>(fd);
    state.file_fd = open(path, static_cast<int>(flags), static_cast<mode_t>(mode));
    if (state.file_fd < 0)
        ++state.failures;
    return true;
}

bool replay_close(cursor& in, replay_state& state)
{
    std::uint32_t fd = 0;
    if (!take_u32(in, fd))
        return false;
    if (close(actual_fd(state, static_cast<int>(fd))) != 0)
        ++state.failures;
    return true;
}

bool replay_call(cursor& in, replay_state& state)
{
    switch (*in.next++) {
    case 'R':
        return replay_read(in, state);
    case 'W':
        return replay_write(in, state);
    case 'O':
        return replay_open(in, state);
    case 'C':
        return replay_close(in, state);
    default:
        return false;
    }
}

// Maps the whole recording up front, so replaying it makes no system call of its own.
bool map_recording(const char* name, cursor& in)
{
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    void* base = MAP_FAILED;
    if (fstat(fd, &info) == 0 && info.st_size > 0)
        base = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ,
                    MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    if (base == MAP_FAILED)
        return false;
    in.next = static_cast<const unsigned char*>(base);
    in.end = in.next + info.st_size;
    return true;
}

} // namespace

} // namespace bench

int main(int argc, char** argv)
{
    using namespace bench;
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--check") != 0)) {
        std::fprintf(stderr, "usage: floor RECORDING [--check]\n");
        return 2;
    }
    cursor in{};
    if (!map_recording(argv[1], in)) {
        std::fprintf(stderr, "floor: cannot map the recording %s\n", argv[1]);
        return 2;
    }
    replay_state state;
    state.check = argc == 3;
    while (in.next < in.end) {
        if (!replay_call(in, state)) {
            std::fprintf(stderr, "floor: bad recording\n");
            return 2;
        }
    }
    if (state.failures > 0) {
        std::fprintf(stderr, "floor: %ld calls differ from the recording\n", state.failures);
        return 1;
    }
    return 0;
}
