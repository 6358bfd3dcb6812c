// What a signal that ends a run undoes first, before the process dies by it as it
// would have without a handler: the progress line on the screen is cleared, and a
// named temporary output file (where the file system makes no unnamed ones) is
// removed. An output in an unnamed file needs nothing: it goes with the process.
#pragma once

#include "platform/signals.hpp"

#include <string_view>

namespace table {

// The signals that end a process by default and can be caught: the interrupts (INT,
// QUIT, TERM, HUP), USR1, USR2, ALRM, VTALRM, PROF, XCPU (a CPU time limit), TRAP,
// IO and PWR. PIPE and XFSZ are ignored by the run; a crash and KILL are not caught.
class ending_signals_held {
public:
    ending_signals_held();

private:
    platform::signals_held held_;
};

// The bytes that clear the progress line, written to standard error; empty when no
// line is on the screen. At most 160 bytes are kept.
void clear_on_signal(std::string_view bytes);

// The temporary file to remove: `name` in the directory open as `directory`; an empty
// name for none.
void remove_on_signal(int directory, std::string_view name);

} // namespace table
