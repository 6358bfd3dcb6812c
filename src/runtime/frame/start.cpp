/*
 * Runs a program body between start-up and termination, turning run-time errors into a report and
 * a nonzero status. run_program holds closed standard descriptors, stores the arguments, sets up
 * signals, floating point and the record units, then calls the body and termination. The
 * exit-in-progress flag is shared state: run_program clears it and termination sets it, so the
 * closing work is done once per run. Failures in the first steps bypass all this and leave at once
 * with status 255.
 */
#include "runtime/frame/start.hpp"

#include "platform/fd.hpp"
#include "platform/signals.hpp"
#include "recio/records.hpp"
#include "recio/statement.hpp"
#include "recio/unit.hpp"
#include "runtime/arguments.hpp"
#include "runtime/errors.hpp"
#include "runtime/exit.hpp"
#include "runtime/fp.hpp"

#include <new>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace runtime {

namespace {

// Finished records of file units reach their files; then the signal ends the run.
void on_interrupt(int signal)
{
    // On a deferred signal the handler returns and the run goes on; this call neither saves
    // records nor ends the process.
    if (platform::interrupt_deferred(signal))
        return;
    recio::save_finished_records();
    platform::die_by_signal(signal);
}

[[noreturn]] void start_up_failed(std::string_view message)
{
    (void)platform::write_all(platform::stderr_fd, message.data(), message.size());
    // _exit runs no atexit handlers and flushes no stdio buffers, so it works with start-up only
    // half done.
    _exit(255);
}

[[noreturn]] void no_space_for_arguments()
{
    start_up_failed("\r\nruntime error R6009\r\n- not enough space for arguments\r\n");
}

run_time_error out_of_memory()
{
    run_time_error error;
    error.number = 6700;
    error.message = message_text(6700);
    return error;
}

int run_body(const std::function<int()>& body)
{
    // Exceptions of other types pass through here, and run_program then skips termination.
    try {
        return body();
    } catch (const run_time_error& error) {
        recio::abandon_statements();
        report_error(error);
    } catch (const std::bad_alloc&) {
        recio::abandon_statements();
        report_error(out_of_memory());
    }
    return 1;
}

} // namespace

int run_program(std::vector<std::string> arguments, const std::function<int()>& body)
{
    // Before anything can open a file that would take a closed standard number.
    if (!platform::hold_closed_standard_fds())
        start_up_failed(
            "\r\nruntime error R6010\r\n- no placeholder for a closed standard handle\r\n");
    try {
        set_arguments(std::move(arguments));
    } catch (const std::bad_alloc&) {
        no_space_for_arguments();
    }
    platform::ignore_broken_pipe();
    platform::ignore_file_size_limit();
    install_interrupt_handler();
    setup_fp_environment();
    // Without this, a second run in the same process would find the flag still set and termination
    // would close nothing.
    set_exit_in_progress(false);
    recio::setup_console_units();
    recio::reset_statements();

    int status = run_body(body);
    // A report never ends with status 0, also when only termination failed.
    if (!termination() && status == 0)
        status = 1;
    // A nonzero status from the body is kept: 3 with a failed termination stays 3.
    return status;
}

int run_program(int argc, char** argv, const std::function<int()>& body)
{
    std::vector<std::string> arguments;
    try {
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
    } catch (const std::bad_alloc&) {
        no_space_for_arguments();
    }
    return run_program(std::move(arguments), body);
}

void install_interrupt_handler() { platform::install_interrupt_handler(on_interrupt); }

bool termination()
{
    // Also true after a first call that failed: only the call that does the closing can return
    // false.
    if (exit_in_progress())
        return true;
    // Set before the closing starts, so an error part way through is not followed by a second
    // attempt.
    set_exit_in_progress(true);
    // An error here is reported once and the rest is skipped.
    try {
        recio::close_all_units();
        recio::write_console_line_end();
        return true;
    } catch (const run_time_error& error) {
        recio::abandon_statements();
        report_error(error);
    } catch (const std::bad_alloc&) {
        recio::abandon_statements();
        report_error(out_of_memory());
    }
    return false;
}

} // namespace runtime
