// The exit path's shared flag: once termination has started, a further error is
// reported but starts no second termination.
#pragma once

namespace runtime {

bool exit_in_progress();
void set_exit_in_progress(bool value);

} // namespace runtime
