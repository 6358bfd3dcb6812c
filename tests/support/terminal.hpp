// A pseudo-terminal for in-process tests: canonical mode with nothing translated,
// like a console whose lines end with Enter.
#pragma once

namespace support {

struct pseudo_terminal {
    int master = -1; // lines typed here
    int slave = -1;  // are read here
};

// Opens one; both ends are -1 when that fails.
pseudo_terminal open_pseudo_terminal();

} // namespace support
