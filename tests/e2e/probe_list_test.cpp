// List-directed WRITE statements on the console, as whole-process bytes.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct list_case {
    // The prefix of an item picks its type: `i:` an integer, `r:` a real, `t:` text taken as it
    // is, blanks included, and `x:` a real given by the eight hex digits of its single-precision
    // bits. So `x:00000001` is the smallest subnormal, 1.401298E-45.
    std::vector<std::string> items;
    std::string out; // what standard output receives, line ends included
};

support::run_result run_list(const std::vector<std::string>& items, support::console mode)
{
    support::run_options options;
    options.arguments = {"list"};
    options.arguments.insert(options.arguments.end(), items.begin(), items.end());
    options.mode = mode;
    return support::run(support::built_program("recio-probe"), options);
}

// n must not be negative: the cast would turn it into a huge size and the string constructor would
// throw.
std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::vector<std::string> repeated(const std::string& item, int n)
{
    return std::vector<std::string>(static_cast<std::size_t>(n), item);
}

// Reals show seven significant digits, then zeros: 12.345678 gives 12.345680 and 999999.94 gives
// 999999.900000. In these rows 1 to 9999999 print in fixed form, while 0, 0.7071 and 10000000 take
// the exponent form. Negative zero, `x:80000000`, loses its sign.
std::vector<list_case> cases()
{
    // After 70 characters a real of 15 would end at column 85, past the 79 a record holds, so it
    // moves to the next record.
    const std::string text70 = "t:" + std::string(70, 'a');
    // Six integers take 6 * 11 + 5 separators = 71 columns. The real would need 16 more with its
    // separator, so it starts the second record.
    std::vector<std::string> ints = repeated("i:1", 6);
    ints.push_back("r:1");
    // Four reals take 4 * 15 + 3 separators = 63 columns. Sixteen letters bring the record to
    // exactly 79, and a full record is followed by an empty one; the fifteen letters of the next
    // list stop at 78 and add none.
    std::vector<std::string> reals_then_text = repeated("r:1", 4);
    reals_then_text.push_back("t:" + std::string(16, 'b'));
    std::vector<std::string> reals_then_short = repeated("r:1", 4);
    reals_then_short.push_back("t:" + std::string(15, 'b'));
    // The number 1 in its field of 15: seven blanks and eight characters. The separator between
    // two numbers is not part of it, so the rows below add it by hand.
    const std::string field = "       1.000000";
    // Two numbers in a row get one blank between them, but text next to a number gets none, and
    // even an empty text between two reals removes it. A number moved to a new record drops one
    // leading blank: after another number that is the separator, leaving 15 characters; after text
    // it comes from the field itself, leaving 14. -1234567.000000 fills all 15 and has no blank to
    // lose.
    return {
        // The dialogue's heading and value records.
        {{"t:         ", "t:slope", "t:        ", "t:Theta", "t:        ", "t:day hours",
          "t:        ", "t:Zenith ang", "t:         ", "t: Rb "},
         "         slope        Theta        day hours        Zenith ang          Rb \r\n"},
        {{"r:30", "r:45.5", "i:12", "r:60.25", "r:0.7071"},
         "      30.000000       45.500000          12       60.250000    7.071000E-01\r\n"},
        {{"r:0", "r:6.4", "i:14", "r:41.2", "r:1.32"},
         "   0.000000E+00        6.400000          14       41.200000        1.320000\r\n"},
        // Fields, separators and the first record of a run.
        {{"i:12"}, spaces(9) + "12\r\n"},
        {{"i:-3"}, spaces(9) + "-3\r\n"},
        {{"i:0"}, spaces(10) + "0\r\n"},
        {{"t:x=", "r:1.5"}, "x=       1.500000\r\n"},
        {{"r:1.5", "t:cm"}, "       1.500000cm\r\n"},
        {{"t:ab", "t:cd"}, "abcd\r\n"},
        {{"r:1", "r:2"}, "       1.000000        2.000000\r\n"},
        {{"i:1", "i:2"}, "          1           2\r\n"},
        {{"r:1", "t:", "r:2"}, "       1.000000       2.000000\r\n"},
        {{}, "\r\n"},
        {{"t:"}, "\r\n"},
        {{"t:\t\tx"}, "\t\tx\r\n"},
        // Record changes.
        {repeated("r:1", 6),
         field + " " + field + " " + field + " " + field + "\r\n" + field + " " + field + "\r\n"},
        {repeated("i:7", 8), "          7           7           7           7           7"
                             "           7\r\n          7           7\r\n"},
        {ints, "          1           1           1           1           1           1\r\n" +
                   spaces(7) + "1.000000\r\n"},
        {{"t:" + std::string(78, 'c')}, std::string(78, 'c') + "\r\n"},
        {{"t:" + std::string(79, 'c')}, std::string(79, 'c') + "\r\n\r\n"},
        {{"t:" + std::string(100, 'c')},
         std::string(79, 'c') + "\r\n" + std::string(21, 'c') + "\r\n"},
        {reals_then_text,
         field + " " + field + " " + field + " " + field + std::string(16, 'b') + "\r\n\r\n"},
        {reals_then_short,
         field + " " + field + " " + field + " " + field + std::string(15, 'b') + "\r\n"},
        {{text70, "r:1"}, std::string(70, 'a') + "\r\n" + spaces(6) + "1.000000\r\n"},
        {{"t:x=", "r:-1234567"}, "x=-1234567.000000\r\n"},
        {{"r:1", "r:-1234567"}, field + " -1234567.000000\r\n"},
        {{text70, "r:-1234567"}, std::string(70, 'a') + "\r\n-1234567.000000\r\n"},
        {{"t:x", "i:-2147483648"}, "x-2147483648\r\n"},
        // Reals in fixed and exponent form.
        {{"r:45"}, spaces(6) + "45.000000\r\n"},
        {{"r:-12.345"}, spaces(5) + "-12.345000\r\n"},
        {{"r:1.0E-5"}, spaces(3) + "1.000000E-05\r\n"},
        {{"r:1.0E-4"}, spaces(3) + "1.000000E-04\r\n"},
        {{"r:123456789"}, spaces(3) + "1.234568E+08\r\n"},
        {{"x:80000000"}, spaces(3) + "0.000000E+00\r\n"},
        {{"r:1234567"}, spaces(1) + "1234567.000000\r\n"},
        {{"r:12.345678"}, spaces(6) + "12.345680\r\n"},
        {{"r:999999.94"}, spaces(2) + "999999.900000\r\n"},
        {{"r:-0.25"}, spaces(2) + "-2.500000E-01\r\n"},
        {{"r:3.4028235E+38"}, spaces(3) + "3.402823E+38\r\n"},
        {{"r:9999999"}, " 9999999.000000\r\n"},
        {{"r:10000000"}, spaces(3) + "1.000000E+07\r\n"},
        {{"x:00000001"}, spaces(3) + "1.401298E-45\r\n"},
        // Special values: no sign, filled with points to 13 characters.
        {{"x:7F800000", "x:FF800000"}, "  1#INF........   1#INF........\r\n"},
        {{"x:FFC00000", "x:7FC00000", "x:7F800001"},
         "  1#IND........   1#QNAN.......   1#QNAN.......\r\n"},
    };
}

TEST(ProbeList, RecordsOverPipes)
{
    for (const auto& c : cases()) {
        // Each row starts a process of its own, so no row depends on the column or record an
        // earlier one ended in.
        auto result = run_list(c.items, support::console::pipes);
        EXPECT_EQ(support::printable(result.out), support::printable(c.out))
            << "items: " << ::testing::PrintToString(c.items);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.exited && result.exit_status == 0) << support::describe(result);
    }
}

TEST(ProbeList, SameBytesAtATerminal)
{
    // One shared console unit: the last line end comes from termination all the same.
    for (const auto& c : cases()) {
        // Rows of four or more items run over pipes only. The single texts of 79 and 100
        // characters stay in, so changes of record are still checked at a terminal.
        if (c.items.size() > 3)
            continue;
        auto result = run_list(c.items, support::console::terminal);
        // The expected bytes are the same as over pipes, so a line end that the terminal turned
        // into CR CR LF would fail here.
        EXPECT_EQ(support::printable(result.out), support::printable(c.out))
            << "items: " << ::testing::PrintToString(c.items);
        EXPECT_TRUE(result.exited && result.exit_status == 0) << support::describe(result);
    }
}

} // namespace
