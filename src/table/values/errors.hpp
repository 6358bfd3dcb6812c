// How a run of solar-table can fail, each with its own report and exit status.
#pragma once

#include <string>
#include <utility>

namespace table {

// A command line or an input file asks for something the program refuses. Reported
// in one line with a hint to the help and exit status 2, before any output exists.
struct usage_error {
    std::string message; // without the program's name: "--latitude: '95' is out of range ..."
};

[[noreturn]] inline void refuse(std::string message) { throw usage_error{std::move(message)}; }

// A file (or a standard stream) could not be read or written: "NAME: <strerror>", or
// "NAME: CONTEXT: <strerror>" where the cause lies elsewhere; status 1.
struct file_failure {
    file_failure(std::string failed, int number, std::string cause = {})
        : name(std::move(failed)), error(number), context(std::move(cause))
    {
    }

    std::string name;
    int error = 0;
    std::string context;
};

// The reader of standard output has gone away: the run ends quietly with status 0.
struct reader_gone {};

} // namespace table
