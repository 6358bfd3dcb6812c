// Run-time error numbers and their reports. A failure anywhere below the dialogue
// is thrown as a run_time_error and reported once, at the top, by report_error.
#pragma once

#include <string>
#include <string_view>

namespace runtime {

// The statement in progress when an error is raised; it words the report.
enum class statement_kind { none, close, write, open, read, math };

std::string_view statement_kind_text(statement_kind kind); // "CLOSE", "WRITE", ...

struct run_time_error {
    int number = 0; // 6000 and up; shown with F, or M for kind math
    statement_kind kind = statement_kind::none;
    std::string unit_name; // between the parentheses for the four statement kinds
    std::string message;
};

// The message text of an I/O error number (F-numbers); empty for unknown numbers.
std::string_view message_text(int number);

// Raises I/O error `number` for a statement of `kind` on the unit called `unit_name`.
// `detail`, when given, is added to the message (what the system said).
[[noreturn]] void raise_error(int number, statement_kind kind, std::string_view unit_name,
                              std::string_view detail = {});

// Raises I/O error `number` with a message of its own instead of the table's.
[[noreturn]] void raise_error_text(int number, statement_kind kind, std::string_view unit_name,
                                   std::string_view message);

// Raises a MATH error with its own message ("acos: DOMAIN error").
[[noreturn]] void raise_math_error(int number, std::string_view message);

// F6700, for a failed allocation.
run_time_error out_of_memory_error();

// The report's bytes, in the order they are written.
std::string report_text(const run_time_error& error);

// Writes the report to standard error, each piece with its own unbuffered write.
void report_error(const run_time_error& error);

} // namespace runtime
