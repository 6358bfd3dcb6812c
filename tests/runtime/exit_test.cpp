// The exit path and the report of a run-time error.
#include "runtime/errors.hpp"
#include "runtime/exit.hpp"
#include "runtime/program.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the exact bytes of error reports, and that run_program returns the body's status after
// running the registered exit routines. The exit path remembers that it has started, so the
// routines run a single time, the last registered first.
TEST(Report, BytesOfEachKind)
{
    runtime::run_time_error error;
    error.number = 6201;
    error.kind = runtime::statement_kind::math;
    error.message = "acos: DOMAIN error";
    EXPECT_EQ(runtime::report_text(error),
              "\r\nrun-time error M6201: MATH\r\n- acos: DOMAIN error\r\n");
    // With no statement kind the colon and the kind are left out after the number.
    error = {6314, runtime::statement_kind::none, "", "unit number out of range"};
    EXPECT_EQ(runtime::report_text(error),
              "\r\nrun-time error F6314\r\n- unit number out of range\r\n");
    // An empty message drops the "- " as well, but its line end stays.
    error = {6416, runtime::statement_kind::open, "results.txt", ""};
    EXPECT_EQ(runtime::report_text(error), "\r\nrun-time error F6416: OPEN(results.txt)\r\n\r\n");
}

TEST(ExitPath, RoutinesRunOnceNewestFirst)
{
    runtime::exit_path exit;
    std::string ran;
    exit.register_routine([&] { ran += "first "; });
    exit.register_routine([&] { ran += "second "; });
    EXPECT_FALSE(exit.in_progress());
    EXPECT_EQ(runtime::run_program(exit, [] { return 0; }), 0);
    EXPECT_TRUE(exit.in_progress());
    EXPECT_EQ(ran, "second first ");
    // A second call finds nothing left to run, so the text does not grow.
    exit.run_routines();
    EXPECT_EQ(ran, "second first ");
}

TEST(ExitPath, StatusOfTheBodyStandsAndRoutinesRunAfterAnError)
{
    runtime::exit_path exit;
    bool ran = false;
    exit.register_routine([&] { ran = true; });
    EXPECT_EQ(runtime::run_program(exit, [] { return 3; }), 3);
    EXPECT_TRUE(ran);
}

} // namespace
