// A program's frame: start-up, the one catch of run-time errors, and the exit path.
//
//     runtime::exit_path exit;
//     auto arguments = runtime::start_up(argc, argv);
//     ... set up what the exit path must close, and register it ...
//     return runtime::run_program(exit, body);
#pragma once

#include "runtime/exit.hpp"

#include <functional>
#include <string>
#include <vector>

namespace runtime {

// Platform and run-time start-up: each closed standard descriptor held by a
// placeholder, the command line copied (argv[0] is not kept), a closed pipe and a
// file-size limit made harmless (a write fails instead), `interrupt_handler` (when
// given) installed for SIGINT, SIGQUIT, SIGTERM and SIGHUP, the floating-point
// environment set. When the platform part fails the process ends at once with
// status 255.
std::vector<std::string> start_up(int argc, char** argv, void (*interrupt_handler)(int) = nullptr);
// The same for a program that takes its arguments from elsewhere.
void start_up(void (*interrupt_handler)(int) = nullptr);
// The process part of start-up alone, for a program that leaves its standard
// descriptors as it finds them (solar-table reports a closed one as a file it cannot
// write): a closed pipe and a file-size limit made harmless, `interrupt_handler` (when
// given) installed, the floating-point environment set. Both start_ups end with it.
void set_up_process(void (*interrupt_handler)(int) = nullptr);

// Runs `body`; its result is the status. A run-time error is reported and gives
// status 1. The exit path's routines run either way, and an error they report makes
// a status of 0 into 1; the status is returned for exit.
int run_program(exit_path& exit, const std::function<int()>& body);

} // namespace runtime
