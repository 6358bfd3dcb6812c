// The I/O of a whole process: its standard descriptors as the console, termination on
// the exit path, and the interrupt handler. Only start-up names descriptors; statements
// see sinks and sources.
#pragma once

#include "recio/io_state.hpp"
#include "recio/units/sink.hpp"
#include "runtime/exit.hpp"

namespace recio {

// Standard input, output and error, and whether input and output are character
// devices (asked once: the program never changes what they are).
class standard_console {
public:
    standard_console();
    standard_console(const standard_console&) = delete;
    standard_console& operator=(const standard_console&) = delete;

    console_setup setup();

private:
    descriptor_source input_;
    descriptor_sink output_;
    descriptor_sink errors_;
    bool input_is_device_;
    bool output_is_device_;
};

// Termination: the statements an error ended are dropped, every connected unit is
// closed (its buffer reaches its file), then the console's pending line end is written.
void termination(io_state& io);

// Registers termination with the exit path.
void attach_to_exit(io_state& io, runtime::exit_path& exit);

// The handler start-up installs for SIGINT, SIGQUIT, SIGTERM and SIGHUP: the signal
// ends the process, once a file unit's statement or close in progress has written its
// records (every finished record is in its file by then).
void on_interrupt(int signal);

} // namespace recio
