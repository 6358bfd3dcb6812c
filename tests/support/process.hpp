// Runs a built program the way a person at a console would: in a scratch working
// directory, with its input typed one chunk at a time, each only once the program
// sits blocked in a read of its standard input. The started process itself must do
// the reading (a shell that hands its input to a child of its own never seems to wait).
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace support {

enum class console {
    // Standard input and output are pipes.
    pipes,
    // Standard input and output are one pseudo-terminal, the child's controlling terminal,
    // in canonical mode with no echo, no output processing and no signal or editing keys:
    // typed bytes reach the program as they are, except that LF ends a line and 0x04
    // (Ctrl-D) ends one without being passed on.
    terminal,
};

// A file (or directory) placed in the working directory before the program starts.
struct starting_file {
    std::string name;
    std::string bytes;
    mode_t mode = 0644;
    bool directory = false;
    // A FIFO instead: the runner holds it open for reading but never reads while the
    // program runs; afterwards `run_result::files` holds what it was left holding.
    bool fifo = false;
};

struct run_options {
    std::vector<std::string> arguments;
    console mode = console::pipes;

    // Raw chunks of input, usually one line each with its "\n" (or "\r\n"). Each is typed
    // when the program waits in read(2) on standard input and everything typed before it
    // has been read.
    std::vector<std::string> input;
    // After the last chunk: close the pipe, or on the terminal type Ctrl-D each time the
    // program waits again. Without it a program that waits for more input than it was
    // given is killed and `input_starved` is set.
    bool end_input = false;
    // Pipes: split each chunk into pieces of this many bytes, each typed on its own wait,
    // so that every piece arrives in a read of its own. 0 leaves chunks whole.
    std::size_t piece_size = 0;
    std::chrono::milliseconds piece_pause{0};
    // Pipes: write all input (and the end, if asked) at once at the start instead of
    // waiting for reads, so that one read may see several lines.
    bool all_input_at_once = false;
    // Pipes: standard input is this file of the working directory instead of a pipe.
    std::string stdin_file;
    // Standard output is this file (created or emptied; relative to the working
    // directory unless absolute, e.g. /dev/full) instead of a pipe; `out` stays empty.
    std::string stdout_file;
    // Descriptors (0, 1, 2) the program starts with closed.
    std::vector<int> closed_descriptors;
    // RLIMIT_FSIZE of the program, in bytes, when not negative.
    long long file_size_limit = -1;

    // When not 0: sent instead of typing, the first time the program waits after
    // `signal_after` chunks have been typed. Input after that goes on as before.
    int signal = 0;
    std::size_t signal_after = 0;
    // Send `signal` instead once the program sleeps in a write(2) to a descriptor above
    // 2 (its results file) that does not return.
    bool signal_when_write_blocks = false;
    // When not 0: the signal is sent this long after the start instead, whatever the
    // program is doing.
    std::chrono::milliseconds signal_delay{0};

    // Pipes: standard error is a pseudo-terminal (the child's controlling terminal, set up
    // as for console::terminal) while standard input and output stay pipes; what the
    // program writes there is collected in `err`.
    bool error_terminal = false;
    // With error_terminal: the terminal's width in columns, when not 0.
    unsigned short error_terminal_columns = 0;
    // Standard output is not read for this long after the start, so that a program that
    // writes much is held in write(2) meanwhile.
    std::chrono::milliseconds output_stall{0};

    std::vector<starting_file> files;
    // Run as uid/gid 65534 (needs root: see unprivileged_unavailable()).
    bool unprivileged = false;
    // NAME=value entries added to the child's minimal environment (PATH, LC_ALL=C and the
    // sanitizers' *SAN_OPTIONS of this process); nothing else of this process is passed.
    std::vector<std::string> environment;

    // Keep, for each chunk, what standard output had received when the program waited for
    // it (after a short settling pause, since a terminal passes output on from a worker).
    bool record_output_at_waits = false;

    std::chrono::milliseconds timeout{30000};
};

struct file_state {
    mode_t mode = 0; // permission bits only
    off_t size = 0;
    bool directory = false;
};

struct run_result {
    std::string out;
    std::string err;
    bool exited = false;
    int exit_status = -1; // when `exited`
    int term_signal = 0;  // when killed by a signal
    bool timed_out = false;
    bool input_starved = false;
    std::size_t chunks_typed = 0;
    // From sending `signal` until the program had ended; negative when none was sent.
    std::chrono::milliseconds signal_to_end{-1};
    // With record_output_at_waits: stdout bytes received when chunk k was typed.
    std::vector<std::size_t> output_at_waits;
    bool ran_unprivileged = false;
    // Regular files left in the working directory: name -> bytes.
    std::map<std::string, std::string> files;
    // Every entry left in the working directory.
    std::map<std::string, file_state> entries;
    // The working directory; gone after the run unless KEEP_E2E_DIRS is set.
    std::string directory;
};

// Starts `program` and returns once it has ended (or was killed at the timeout). Throws
// std::runtime_error when the program cannot be started at all.
run_result run(const std::string& program, const run_options& options);

// Path of a program built into the build tree's top directory.
std::string built_program(std::string_view name);

// Why run_options::unprivileged cannot be honoured here, or nullptr when it can.
const char* unprivileged_unavailable();

// Bytes for failure messages: \r \n \t \\ spelled out, other control and non-ASCII bytes
// as \xNN.
std::string printable(std::string_view bytes);

// How the run ended, for failure messages: "exit status 1", "signal 2 (Interrupt)", ...
std::string describe(const run_result& result);

} // namespace support
