/*
 * Runs the registered routines in reverse order of registration and turns a run-time error or a
 * failed allocation into a report and a false result.
 */
#include "runtime/exit.hpp"

#include "runtime/errors.hpp"

#include <new>
#include <utility>

namespace runtime {

void exit_path::register_routine(std::function<void()> routine)
{
    routines_.push_back(std::move(routine));
}

bool exit_path::run_routines()
{
    if (in_progress_)
        return true;
    // Set before the loop, so a routine that calls run_routines again gets true at once instead of
    // starting the routines over.
    in_progress_ = true;
    try {
        for (auto routine = routines_.rbegin(); routine != routines_.rend(); ++routine)
            (*routine)();
        return true;
    } catch (const run_time_error& error) {
        report_error(error);
    } catch (const std::bad_alloc&) {
        report_error(out_of_memory_error());
    }
    return false;
}

} // namespace runtime
