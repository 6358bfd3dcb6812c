// The frame around a program: start-up, the one catch of run-time errors, and
// termination.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace runtime {

// Start-up, then `body`; its result is the status. A run-time error is reported and
// gives status 1. Termination runs either way, and an error it reports makes a
// status of 0 into 1; the status is returned for exit.
int run_program(std::vector<std::string> arguments, const std::function<int()>& body);
// The same with the command line as main receives it (argv[0] is not kept).
int run_program(int argc, char** argv, const std::function<int()>& body);

// On SIGINT, SIGQUIT, SIGTERM or SIGHUP: the finished records of file units reach
// their files, then the process ends by that signal (SIGQUIT dumps core where enabled).
void install_interrupt_handler();

// Closes every unit, then writes the console's pending line end. Runs once. False
// when it reported an error.
bool termination();

} // namespace runtime
