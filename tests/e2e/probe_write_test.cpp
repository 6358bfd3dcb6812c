// Formatted WRITE statements on a file unit bound to standard output, as whole-process
// bytes: the records, the report of a failing statement and the exit status.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The command line is write FORMAT ITEM..., so the format has to come before the items.
support::run_result run_write(const std::string& format, const std::vector<std::string>& items)
{
    support::run_options options;
    options.arguments = {"write", format};
    options.arguments.insert(options.arguments.end(), items.begin(), items.end());
    return support::run(support::built_program("recio-probe"), options);
}

// Ten items fill this format exactly once: a text, six reals, an integer and two reals. A case
// with another number of items would stop early or begin a second record.
constexpr const char* data_format =
    "(2X,A5,4X,F5.2,4X,F4.0,4X,F4.1,2X,F5.1,3X,F5.1,3X,F5.1,5X,I3,14X,F5.1,6X,F5.2)";

struct write_case {
    std::string format;
    std::vector<std::string> items;
    std::string out;
    int status = 0;
    std::string err; // the report's first line, when the statement fails
};

// Fields worked out by hand: -33.87 needs six characters, so F5.2 gives five asterisks, while
// -5.50 just fits. 9.25 and 0.25 are exact ties and round away from zero, to 9.3 and .3. A zero
// before the point is dropped (-.46). The x: items pass bit patterns no decimal can express, a NaN
// and an infinity.
TEST(ProbeWrite, RecordsReportsAndStatus)
{
    // In "(I3,(2X,I2))" items left over go back to the inner group, one record each. T2 moves back
    // to column 2, so 'cd' lands before 'ab'. The '$' leaves out the line end. "(A15" prints its
    // item before the missing parenthesis is found; "A15)" fails before anything is written.
    const std::vector<write_case> cases = {
        {"(1X,'Tracking',1X,'latitude',1X,'day no.',2X,'hour',2X,'slope',2X,'Azimuth',2X,"
         "'Theta',1X,' day length(hours)',1X,'Zenith angle',2X,' Rb ')",
         {},
         " Tracking latitude day no.  hour  slope  Azimuth  Theta  day length(hours) Zenith "
         "angle   Rb \r\n",
         0,
         ""},
        {data_format,
         {"t:ns             ", "r:-33.87", "r:1.0", "r:9.25", "r:0.0", "r:0.0", "r:0.25", "i:10",
          "r:99.96", "r:-0.456"},
         "  ns       *****      1.     9.3     .0      .0      .3      10              100.0  "
         "     -.46\r\n",
         0,
         ""},
        {data_format,
         {"t:ew             ", "r:-5.5", "r:365", "r:0.04", "r:45", "r:0", "x:FFC00000",
          "i:-2147483648", "x:FFC00000", "x:7F800000"},
         "  ew       -5.50    365.      .0   45.0      .0   1#IND     ***              1#IND  "
         "    1#INF\r\n",
         0,
         ""},
        {"(I3,(2X,I2))",
         {"i:1", "i:2", "i:3", "i:4", "i:5"},
         "  1   2\r\n   3\r\n   4\r\n   5\r\n",
         0,
         ""},
        {"(T5,'ab',T2,'cd')", {}, " cd ab\r\n", 0, ""},
        {"(5PE11.1E3)", {"r:28.5"}, "29000.E-003\r\n", 0, ""},
        {"('a',$)", {}, "a", 0, ""},
        // A failing statement: the record so far is written by termination, after the report.
        {"(I3,F5.1)", {"i:1", "i:2"}, "  1", 1, "\r\nrun-time error F6207: WRITE(stdout)\r\n- "},
        {"(F5.1)", {"t:abc"}, "", 1, "\r\nrun-time error F6205: WRITE(stdout)\r\n- "},
        {"(A15", {"t:abc"}, "            abc", 1, "\r\nrun-time error F6988: WRITE(stdout)\r\n- "},
        {"A15)", {"t:abc"}, "", 1, "\r\nrun-time error F6981: WRITE(stdout)\r\n- "},
    };
    for (const auto& c : cases) {
        support::run_result result = run_write(c.format, c.items);
        EXPECT_TRUE(result.exited) << c.format << ": " << support::describe(result);
        EXPECT_EQ(result.exit_status, c.status) << c.format;
        EXPECT_EQ(support::printable(result.out), support::printable(c.out)) << c.format;
        // Only the start of the report is compared, up to the "- " that leads into its message
        // text; the case's err holds no more than that.
        if (c.status == 0)
            EXPECT_EQ(result.err, "") << c.format;
        else
            EXPECT_EQ(support::printable(result.err.substr(0, c.err.size())),
                      support::printable(c.err))
                << c.format;
    }
}

// Records collect in the unit's 1024-byte buffer; what is left reaches the output at
// the close, so every byte arrives once and in order.
TEST(ProbeWrite, RecordsBeyondOneBlockArriveWhole)
{
    // Two items of 25 characters and CR LF make a record of 52 bytes; 20 records are 1040 bytes,
    // 16 more than the buffer holds, so the last record straddles two blocks.
    std::vector<std::string> items(40, "t:abcdefghijklmnopqrstuvwxy");
    support::run_result result = run_write("(A,A)", items);
    std::string expected;
    for (int i = 0; i < 20; ++i)
        expected += "abcdefghijklmnopqrstuvwxyabcdefghijklmnopqrstuvwxy\r\n";
    EXPECT_EQ(result.exit_status, 0) << support::describe(result);
    EXPECT_EQ(result.out.size(), 20u * 52u);
    EXPECT_EQ(result.out, expected);
}

TEST(ProbeWrite, BadItemIsAUsageError)
{
    support::run_result result = run_write("(I3)", {"q:1"});
    // Status 2 is a misuse of the probe; 1 would mean a WRITE statement that failed while running.
    EXPECT_EQ(result.exit_status, 2) << support::describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("bad item 'q:1'"), std::string::npos) << result.err;
}

} // namespace
