#include "runtime/exit.hpp"

namespace runtime {

namespace {
bool in_progress = false;
}

bool exit_in_progress() { return in_progress; }
void set_exit_in_progress(bool value) { in_progress = value; }

} // namespace runtime
