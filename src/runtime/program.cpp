/*
 * Frames a program whose closing work is held in an exit_path supplied by the caller. Either
 * start_up holds the standard descriptors before set_up_process arranges signals and floating
 * point; run_program later runs the body, reports a run-time error and then runs the exit
 * routines. A start-up failure found here ends the process directly, without the exit path.
 */
#include "runtime/program.hpp"

#include "platform/fd.hpp"
#include "platform/signals.hpp"
#include "runtime/errors.hpp"
#include "runtime/fp.hpp"

#include <new>
#include <string_view>
#include <unistd.h>

namespace runtime {

namespace {

[[noreturn]] void start_up_failed(std::string_view message)
{
    (void)platform::write_all(platform::stderr_fd, message.data(), message.size());
    _exit(255);
}

// Before anything can open a file that would take a closed standard number.
void hold_standard_descriptors()
{
    if (!platform::hold_closed_standard_fds())
        start_up_failed(
            "\r\nruntime error R6010\r\n- no placeholder for a closed standard handle\r\n");
}

} // namespace

void set_up_process(void (*interrupt_handler)(int))
{
    platform::ignore_broken_pipe();
    platform::ignore_file_size_limit();
    // With a null handler the interrupt signals keep the disposition they had.
    if (interrupt_handler)
        platform::install_interrupt_handler(interrupt_handler);
    setup_fp_environment();
}

std::vector<std::string> start_up(int argc, char** argv, void (*interrupt_handler)(int))
{
    hold_standard_descriptors();
    std::vector<std::string> arguments;
    try {
        // An argc of 0 or 1 gives an empty list.
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
    } catch (const std::bad_alloc&) {
        start_up_failed("\r\nruntime error R6009\r\n- not enough space for arguments\r\n");
    }
    set_up_process(interrupt_handler);
    return arguments;
}

void start_up(void (*interrupt_handler)(int))
{
    hold_standard_descriptors();
    set_up_process(interrupt_handler);
}

int run_program(exit_path& exit, const std::function<int()>& body)
{
    // The catch branches leave status alone, so this initial 1 is what a reported error returns.
    int status = 1;
    try {
        status = body();
    } catch (const run_time_error& error) {
        report_error(error);
    } catch (const std::bad_alloc&) {
        report_error(out_of_memory_error());
    }
    // A report never ends with status 0, also when only the exit path's failed.
    if (!exit.run_routines() && status == 0)
        status = 1;
    return status;
}

} // namespace runtime
