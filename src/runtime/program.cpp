#include "runtime/program.hpp"

#include "platform/fd.hpp"
#include "platform/signals.hpp"
#include "runtime/errors.hpp"
#include "runtime/fp.hpp"

#include <new>
#include <unistd.h>

namespace runtime {

namespace {

[[noreturn]] void start_up_failed()
{
    constexpr char message[] = "\r\nruntime error R6009\r\n- not enough space for arguments\r\n";
    (void)platform::write_all(platform::stderr_fd, message, sizeof message - 1);
    _exit(255);
}

} // namespace

std::vector<std::string> start_up(int argc, char** argv, void (*interrupt_handler)(int))
{
    std::vector<std::string> arguments;
    try {
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
    } catch (const std::bad_alloc&) {
        start_up_failed();
    }
    start_up(interrupt_handler);
    return arguments;
}

void start_up(void (*interrupt_handler)(int))
{
    platform::ignore_broken_pipe();
    if (interrupt_handler)
        platform::install_interrupt_handler(interrupt_handler);
    setup_fp_environment();
}

int run_program(exit_path& exit, const std::function<int()>& body)
{
    int status = 1;
    try {
        status = body();
    } catch (const run_time_error& error) {
        report_error(error);
    } catch (const std::bad_alloc&) {
        report_error(out_of_memory_error());
    }
    exit.run_routines();
    return status;
}

} // namespace runtime
