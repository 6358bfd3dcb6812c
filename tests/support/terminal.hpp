// Standard-input stand-ins for in-process tests: a pseudo-terminal in canonical mode
// with nothing translated, like a console whose lines end with Enter, and a file in
// memory holding given bytes, like redirected input.
#pragma once

#include <string_view>

namespace support {

struct pseudo_terminal {
    int master = -1; // lines typed here
    int slave = -1;  // are read here
};

// Opens one; both ends are -1 when that fails.
pseudo_terminal open_pseudo_terminal();

// A descriptor on a memory file holding `bytes`, positioned at its start; -1 on failure.
int file_holding(std::string_view bytes);

} // namespace support
