// The exit path: routines registered at start-up run once, newest first, after a
// normal end as after a run-time error. It knows nothing of what they close.
#pragma once

#include <functional>
#include <vector>

namespace runtime {

class exit_path {
public:
    void register_routine(std::function<void()> routine);

    // Runs the routines, once. A run-time error inside one is reported and ends them
    // all; false then.
    bool run_routines();

    // Set when the routines have started.
    bool in_progress() const { return in_progress_; }

private:
    std::vector<std::function<void()>> routines_;
    bool in_progress_ = false;
};

} // namespace runtime
