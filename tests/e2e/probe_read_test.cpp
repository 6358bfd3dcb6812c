// One list-directed READ of a real per process, through recio-probe: lines typed
// over pipes (whole, or in pieces of 3 bytes) and at a pseudo-terminal.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using support::console;

// The probe's variable starts as -7.0, so a null value shows as its bits.
const std::string initial_item = "x:C0E00000";
const std::string untouched = "C0E00000";

struct way_of_typing {
    const char* name;
    console mode;
    std::size_t piece_size;
};

const way_of_typing ways[] = {
    {"pipes", console::pipes, 0},
    {"pipes in 3-byte pieces", console::pipes, 3},
    {"terminal", console::terminal, 0},
};

support::run_result run_read(const std::vector<std::string>& lines, const way_of_typing& way,
                             bool end_input)
{
    support::run_options options;
    options.arguments = {"read-real", initial_item};
    options.mode = way.mode;
    options.piece_size = way.piece_size;
    options.input = lines;
    options.end_input = end_input;
    return support::run(support::built_program("recio-probe"), options);
}

// The bits read, or the error number of the report.
std::string outcome(const support::run_result& result)
{
    if (result.exited && result.exit_status == 0) {
        std::string line = result.out;
        if (line.ends_with("\n"))
            line.pop_back();
        if (line.ends_with("\r")) // a terminal may show LF as CR LF
            line.pop_back();
        return line;
    }
    const std::string lead = "\r\nrun-time error ";
    if (result.exited && result.exit_status == 1 && result.err.starts_with(lead) &&
        result.out.empty())
        return result.err.substr(lead.size(), 5);
    return "unexpected end: " + support::describe(result) + ", out " +
           support::printable(result.out) + ", err " + support::printable(result.err);
}

struct read_case {
    std::vector<std::string> lines;
    std::string expected;
    std::string on_terminal = ""; // when a terminal gives another outcome
};

std::vector<read_case> typed_cases()
{
    const std::string f30 = "41F00000";
    return {
        {{"45\n"}, "42340000"},
        {{"45.\n"}, "42340000"},
        {{".5\n"}, "3F000000"},
        {{"+5\n"}, "40A00000"},
        {{"-12.5e1\n"}, "C2FA0000"},
        {{"1d2\n"}, "42C80000"},
        {{"1.5+3\n"}, "44BB8000"},
        {{"1E-2\n"}, "3C23D70A"},
        {{"45\r\n"}, "42340000"},
        {{"  30  \n"}, f30},
        {{"\t30\t\n"}, f30},
        {{"30,40\n"}, f30},
        {{"30 40\n"}, f30},
        {{",\n"}, untouched},
        {{"/\n"}, untouched},
        // Empty and blank lines are skipped: the statement waits for the next line.
        {{"\n", "   \n", "\t\n", "45\n"}, "42340000"},
        {{"abc\n"}, "F6103"},
        {{"12a\n"}, "F6103"},
        {{"3*7\n"}, "40E00000"},
        {{"3* 7\n"}, untouched},
        // A trailing null repeat costs one more line, which is read and dropped.
        {{"3*\n", "7\n"}, untouched},
        {{"1*3*4\n"}, "40800000"},
        {{"0*7\n"}, "F6502"},
        {{"*7\n"}, "F6502"},
        {{"2*3*4\n"}, "F6503"},
        {{"x*7\n"}, "F6101"},
        {{"4294967296*7\n"}, "F6100"},
        {{"16#1#1*7\n"}, "F6302"},
        {{"40#1*7\n"}, "F6303"},
        {{"'45'\n"}, "F6504"},
        {{"(45)\n"}, "F6504"},
        {{"1e39\n"}, "F6104"},
        {{"3.4028235e38\n"}, "F6104"},
        {{"3.4028234e38\n"}, "7F7FFFFF"},
        {{"1e400\n"}, "F6102"},
        {{"1e-50\n"}, "00000000"},
        {{"1e-40\n"}, "000116C2"},
        {{"-0\n"}, "80000000"},
        // Ctrl-Z ends input as the third-last byte of a read, so before CR LF; before a
        // lone LF it is a character of the value.
        {{"\x1a\r\n"}, "F6501"},
        {{"45\x1a\r\n"}, "F6501"},
        {{"\x1a\n"}, "F6103"},
        // 130 characters and the line end fit a console record; 131 do not. Redirected
        // lines have no limit.
        {{"5" + std::string(129, ' ') + "\n"}, "40A00000"},
        {{"5" + std::string(129, ' ') + "\r\n"}, "40A00000"},
        {{"5" + std::string(130, ' ') + "\n"}, "40A00000", "F6407"},
        {{std::string(300, ' ') + "45\n"}, "42340000", "F6407"},
    };
}

TEST(ProbeRead, TypedLines)
{
    for (const auto& way : ways) {
        for (const auto& test : typed_cases()) {
            support::run_result result = run_read(test.lines, way, false);
            bool terminal = way.mode == console::terminal;
            const std::string& expected =
                terminal && !test.on_terminal.empty() ? test.on_terminal : test.expected;
            std::string typed = support::printable(test.lines.back());
            EXPECT_EQ(outcome(result), expected) << way.name << ", typed " << typed;
            // Every line given is read, and nothing more is waited for.
            EXPECT_EQ(result.chunks_typed, test.lines.size()) << way.name << ", typed " << typed;
            EXPECT_FALSE(result.input_starved) << way.name << ", typed " << typed;
        }
    }
}

TEST(ProbeRead, EndOfInput)
{
    const std::vector<std::vector<std::string>> inputs = {{}, {"\n", "  \n"}, {"3*\n"}};
    for (const auto& way : ways) {
        for (const auto& lines : inputs) {
            support::run_result result = run_read(lines, way, true);
            EXPECT_EQ(outcome(result), "F6501") << way.name << ", " << lines.size() << " lines";
            EXPECT_EQ(result.err.substr(0, 37), "\r\nrun-time error F6501: READ(CON)\r\n- ")
                << way.name;
            EXPECT_TRUE(result.err.ends_with("\r\n")) << way.name;
        }
    }
}

TEST(ProbeRead, LineDeliveredByteByByte)
{
    way_of_typing bytes{"pipes in 1-byte pieces", console::pipes, 1};
    EXPECT_EQ(outcome(run_read({"  -12.5e1  ,  7\n"}, bytes, false)), "C2FA0000");
    EXPECT_EQ(outcome(run_read({"1.5+3\r\n"}, bytes, false)), "44BB8000");
}

} // namespace
