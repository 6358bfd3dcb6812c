// Stand-ins for a console in tests: a pseudo-terminal in canonical mode with nothing
// translated, like a console whose lines end with Enter; a file in memory holding given
// bytes, like redirected input; and a descriptor swapped for another while an object
// lives.
#pragma once

#include <string>
#include <string_view>

namespace support {

struct pseudo_terminal {
    int master = -1; // lines typed here
    int slave = -1;  // are read here
    std::string name;
};

// Sets a terminal to canonical mode with no echo, no output processing and no signal
// or editing keys: typed bytes pass as they are, except that LF ends a line and 0x04
// (Ctrl-D) ends one without being passed on. False when that fails.
bool configure_terminal(int fd);

// Opens and configures one; `extra_flags` (O_CLOEXEC, O_NONBLOCK) go to both ends.
// Both ends are -1 when that fails. On a machine without pseudo-terminals it ends the
// running test as skipped, saying why (tests only: the fuzz targets go without it).
pseudo_terminal open_pseudo_terminal(int extra_flags = 0);

// A descriptor on a memory file holding `bytes`, positioned at its start; -1 on failure.
int file_holding(std::string_view bytes);

// Puts `replacement` in place of descriptor `target` for the life of the object.
class descriptor_swap {
public:
    descriptor_swap(int target, int replacement);
    ~descriptor_swap();
    descriptor_swap(const descriptor_swap&) = delete;
    descriptor_swap& operator=(const descriptor_swap&) = delete;

private:
    int target_;
    int saved_;
};

} // namespace support
