// List-directed input of a real: the syntax and rounding of a value text, repeat
// counts, and whole READ statements on standard input from a file, a pipe that
// delivers its bytes in pieces, and a terminal.
#include "recio/list_read.hpp"
#include "recio/statement.hpp"
#include "recio/unit.hpp"
#include "runtime/errors.hpp"

#include "support/terminal.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string hex(float value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", std::bit_cast<std::uint32_t>(value));
    return text;
}

std::string error_text(int number) { return "F" + std::to_string(number); }

// The bits of the converted value, or the error number.
std::string convert(std::string_view text)
{
    try {
        return hex(recio::real_from_text(text));
    } catch (const runtime::run_time_error& error) {
        return error_text(error.number);
    }
}

std::string repeat_count(std::string_view text)
{
    try {
        return std::to_string(recio::list_read_repeat_count(text));
    } catch (const runtime::run_time_error& error) {
        return error_text(error.number);
    }
}

struct text_case {
    std::string text;
    std::string expected;
};

TEST(RealSyntax, WholeTextMustBeAReal)
{
    const char* accepted[] = {"5",    "5.",     ".5",     "0.5",  "+5",     "-5",  "1e5",
                              "1E5",  "1d5",    "1D5",    "1e+5", "1e-5",   "1+5", "1-5",
                              "1.e5", "-.5e-1", "+.5D+1", "007",  "1.5+03", "0e0"};
    for (const char* text : accepted)
        EXPECT_NE(convert(text), "F6103") << text;
    const char* refused[] = {"",    "abc",   "+",     "-",    ".",     "e5",   "1e",       "1e+",
                             "5-",  "1.2.3", "45abc", "0x10", "1e5.5", "--5",  "Infinity", "NaN",
                             "inf", "1e5e5", "1..2",  ".e5",  "+-5",   "1 5",  "5 ",       "1e 5",
                             "1,5", "1e5+",  "d5",    "1f5",  "12a",   "\x1a", "5\t"};
    for (const char* text : refused)
        EXPECT_EQ(convert(text), "F6103") << "'" << text << "'";
}

TEST(RealValue, DecimalValueOfMantissaAndExponent)
{
    const text_case cases[] = {
        {"45", hex(45.0f)},
        {"45.", hex(45.0f)},
        {".5", hex(0.5f)},
        {"+5", hex(5.0f)},
        {"-12.5e1", hex(-125.0f)},
        {"1d2", hex(100.0f)},
        {"1.5+3", hex(1500.0f)},
        {"10-5", hex(1e-4f)},
        {"1E-2", hex(0.01f)},
        {"0.1", "3DCCCCCD"},
        {"-0", "80000000"},
        {"-0.000e99", "80000000"},
        {"0e999999999999999999", "00000000"},
        // Leading zeros are not significant, before the point or after it.
        {"0000000000000000000000000000001.5", hex(1.5f)},
        {"0.00000000000000000000000000000000000015", hex(1.5e-37f)},
        // Integer digits past the 24th still scale the value.
        {"1000000000000000000000000000000", hex(1e30f)},
        {"123456789012345678901234567890.9", hex(123456789012345678901234567890.9f)},
    };
    for (const auto& test : cases)
        EXPECT_EQ(convert(test.text), test.expected) << test.text;
}

TEST(RealValue, RoundsToDoubleFirstThenToSingleWithTiesToEven)
{
    const text_case cases[] = {
        // Just above the midpoint between 1 and the next single: the double is the
        // midpoint itself, and the tie goes to the even neighbour, 1.
        {"1.00000005960464477539063", "3F800000"},
        // Just below the midpoint between 1+2^-23 and 1+2^-22: again the midpoint as a
        // double, and the tie goes up to the even 1+2^-22.
        {"1.00000017881393432617187", "3F800002"},
        {"1.00000017881393432617188", "3F800002"},
        {"1.0000001788139343", "3F800002"},
        {"1.00000017881393", "3F800001"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(convert(test.text), test.expected) << test.text;
}

TEST(RealValue, OnlyTheFirst24SignificantDigitsTakePart)
{
    // 1.00000017881393421514957 lies below the double midpoint under 1+3*2^-24; the
    // 25th digit would lift the text above it and round to a tie that goes up.
    EXPECT_EQ(convert("1.00000017881393421514957"), "3F800001");
    EXPECT_EQ(convert("1.000000178813934215149573"), "3F800001");
    EXPECT_EQ(convert("1.00000017881393421514957999999999"), "3F800001");
    EXPECT_EQ(convert("1.000000178813934215149580"), "3F800002");
    EXPECT_EQ(convert("0.00001000000178813934215149573e5"), "3F800001");
}

TEST(RealValue, RangeOfDoubleAndSingle)
{
    ASSERT_EQ(3.402823466385289e38, std::nextafter(static_cast<double>(FLT_MAX), 1e300));
    const text_case cases[] = {
        {"3.4028234e38", "7F7FFFFF"},
        {"-3.4028234e38", "FF7FFFFF"},
        // The double just above the largest single still rounds to it; the next is refused.
        {"3.402823466385289e38", "7F7FFFFF"},
        {"-3.402823466385289e38", "FF7FFFFF"},
        {"3.40282346638529e38", "F6104"},
        {"3.4028235e38", "F6104"},
        {"-3.4028235e38", "F6104"},
        {"1e39", "F6104"},
        {"1e308", "F6104"},
        {"1.7976931348623157e308", "F6104"},
        {"1.7976931348623159e308", "F6102"},
        {"1e309", "F6102"},
        {"1e400", "F6102"},
        {"-1e400", "F6102"},
        {"1e99999999999999999999", "F6102"},
        // Below the ranges: subnormal or zero, never an error.
        {"1e-40", "000116C2"},
        {"1e-45", "00000001"},
        {"7.1e-46", "00000001"},
        {"7e-46", "00000000"},
        {"1e-50", "00000000"},
        {"-1e-50", "80000000"},
        {"4.9e-324", "00000000"},
        {"1e-400", "00000000"},
        {"-1e-400", "80000000"},
        {"1e-99999999999999999999", "00000000"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(convert(test.text), test.expected) << test.text;
}

TEST(RepeatCount, DecimalAndRadixForms)
{
    const text_case cases[] = {
        {"", "0"},
        {"3", "3"},
        {"+7", "7"},
        {"-5", "-5"},
        {"0", "0"},
        {"2147483647", "2147483647"},
        {"2147483648", "F6100"},
        {"-2147483648", "-2147483648"},
        {"-2147483649", "F6100"},
        {"99999999999999999999", "F6100"},
        {"2#101", "5"},
        {"#ff", "255"},
        {"#FF", "255"},
        {"36#zZ", "1295"},
        {"10#99", "99"},
        {"16#FFFFFFFF", "-1"},
        {"16#100000000", "F6100"},
        {"1#0", "F6303"},
        {"37#1", "F6303"},
        {"0#1", "F6303"},
        {"16#1#2", "F6302"},
        {"##", "F6302"},
        {"2#2", "F6101"},
        {"8#9", "F6101"},
        {"16#g", "F6101"},
        {"-16#1", "F6101"},
        {"12a", "F6101"},
        {"1.5", "F6101"},
        {"1e2", "F6101"},
        {"--1", "F6101"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(repeat_count(test.text), test.expected) << test.text;
}

// ---------------------------------------------------------------------------------
// Whole statements on standard input.

// A quiet NaN that no input produces: a read that leaves it is a null value.
constexpr std::uint32_t untouched_bits = 0x7FC0DEADu;

// One list-directed READ of a real: its bits, "null", or the error number.
std::string read_statement()
{
    float value = std::bit_cast<float>(untouched_bits);
    try {
        recio::begin_read(recio::console_unit);
        recio::read_real4_item(value);
        recio::end_read();
    } catch (const runtime::run_time_error& error) {
        recio::abandon_statements();
        return error_text(error.number);
    }
    return std::bit_cast<std::uint32_t>(value) == untouched_bits ? "null" : hex(value);
}

// Up to `count` READ statements, stopping after the first error.
std::string read_statements(int count)
{
    std::string outcomes;
    for (int i = 0; i < count; ++i) {
        std::string outcome = read_statement();
        outcomes += (i ? " " : "") + outcome;
        if (outcome[0] == 'F')
            break;
    }
    return outcomes;
}

// Puts `fd` on standard input for the life of the object and sets up the console
// units afresh, as start-up does.
class standard_input {
public:
    explicit standard_input(int fd)
    {
        saved_ = ::dup(0);
        ::dup2(fd, 0);
        ::close(fd);
        recio::setup_console_units();
    }
    ~standard_input()
    {
        recio::abandon_statements();
        ::dup2(saved_, 0);
        ::close(saved_);
    }
    standard_input(const standard_input&) = delete;
    standard_input& operator=(const standard_input&) = delete;

private:
    int saved_ = -1;
};

std::string from_file(const std::string& bytes, int count)
{
    standard_input input(support::file_holding(bytes));
    return read_statements(count);
}

// Writes `bytes` into a pipe in pieces of `piece` bytes, each only once the reader has
// taken everything before it, so that every read returns at most one piece.
class piecewise_writer {
public:
    piecewise_writer(int fd, std::string bytes, std::size_t piece)
        : thread_([this, fd, bytes = std::move(bytes), piece] { run(fd, bytes, piece); })
    {
    }
    ~piecewise_writer()
    {
        stop_ = true;
        thread_.join();
    }
    piecewise_writer(const piecewise_writer&) = delete;
    piecewise_writer& operator=(const piecewise_writer&) = delete;

private:
    void run(int fd, const std::string& bytes, std::size_t piece)
    {
        for (std::size_t at = 0; at < bytes.size() && !stop_; at += piece) {
            std::string part = bytes.substr(at, piece);
            if (::write(fd, part.data(), part.size()) != static_cast<ssize_t>(part.size()))
                break;
            int unread = 1;
            while (!stop_ && ::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            // Let the reader's next read start before the next piece arrives.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ::close(fd);
    }
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string from_pipe_in_pieces(const std::string& bytes, std::size_t piece, int count)
{
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    standard_input input(ends[0]);
    std::string outcomes;
    {
        piecewise_writer writer(ends[1], bytes, piece);
        outcomes = read_statements(count);
    }
    return outcomes;
}

struct statement_case {
    std::string input;
    int reads;
    std::string outcomes;
};

TEST(ListRead, RedirectedInputSeparatorsNullValuesAndLines)
{
    const std::string f30 = hex(30.0f), f50 = hex(50.0f), f7 = hex(7.0f), f8 = hex(8.0f);
    const statement_case cases[] = {
        {"45\n", 2, hex(45.0f) + " F6501"},
        {"45", 2, hex(45.0f) + " F6501"},
        {"45\r\n50\r\n", 2, hex(45.0f) + " " + f50},
        {"  30  \n", 1, f30},
        {"\t30\t\n", 1, f30},
        // What follows the value on its line is never seen by the next statement.
        {"30,40\n50\n", 2, f30 + " " + f50},
        {"30 40\n50\n", 2, f30 + " " + f50},
        {"30/40\n50\n", 2, f30 + " " + f50},
        {"1,5\n", 1, hex(1.0f)},
        {",\n50\n", 2, "null " + f50},
        {"/\n50\n", 2, "null " + f50},
        {"  , 7\n50\n", 2, "null " + f50},
        // Blank and empty lines are skipped until a value comes, or end of file.
        {"\n   \n\t\n\r\n45\n", 1, hex(45.0f)},
        {"\n\n  \n", 1, "F6501"},
        {"", 1, "F6501"},
        // Repeat counts.
        {"3*7\n8\n", 2, f7 + " " + f8},
        {"3* 7\n8\n", 2, "null " + f8},
        {"3*,7\n8\n", 2, "null " + f8},
        {"3*\n7\n8\n", 2, "null " + f8},
        {"3*\n", 1, "F6501"},
        {"1*3*4\n", 1, hex(4.0f)},
        {"-2*7\n", 1, f7},
        {"2#11*7\n", 1, f7},
        {"#7*7\n", 1, f7},
        {"0*7\n", 1, "F6502"},
        {"*7\n", 1, "F6502"},
        {"16#0*7\n", 1, "F6502"},
        {"2*3*4\n", 1, "F6503"},
        {"x*4\n", 1, "F6101"},
        {"2147483648*4\n", 1, "F6100"},
        {"1#1*4\n", 1, "F6303"},
        {"2#1#1*4\n", 1, "F6302"},
        // Quoted and parenthesised values are no reals.
        {"'45'\n", 1, "F6504"},
        {"\"45\"\n", 1, "F6504"},
        {"(45)\n", 1, "F6504"},
        {"( 4 5 )\n", 1, "F6504"},
        {"abc\n", 1, "F6103"},
        {"12a\n", 1, "F6103"},
        {"4(5)\n", 1, "F6103"},
        {"1e39\n", 1, "F6104"},
        {"1e400\n", 1, "F6102"},
        {"-0\n", 1, "80000000"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(from_file(test.input, test.reads), test.outcomes)
            << "input \"" << test.input << "\"";
}

TEST(ListRead, RedirectedLinesHaveNoLengthLimit)
{
    const std::string blanks(300, ' ');
    EXPECT_EQ(from_file(blanks + "45\n", 1), hex(45.0f));
    // The rest of a long line is dropped across several reads.
    EXPECT_EQ(from_file("7," + blanks + "9\n50\n", 2), hex(7.0f) + " " + hex(50.0f));
    // A value cut by the end of a 132-byte read goes on in the next one.
    EXPECT_EQ(from_file(std::string(130, ' ') + "12.5\n", 1), hex(12.5f));
    // A stream whose last line ends without LF exactly at the end of a read.
    EXPECT_EQ(from_file(std::string(131, ' ') + "5", 2), hex(5.0f) + " F6501");
    // The longest value text, and one character more.
    EXPECT_EQ(from_file(std::string(258, '0') + "5\n", 1), hex(5.0f));
    EXPECT_EQ(from_file(std::string(259, '0') + "5\n", 1), "F6103");
}

TEST(ListRead, CtrlZThirdLastInARedirectedReadEndsInput)
{
    EXPECT_EQ(from_file("45\r\n\x1a\r\n", 1), "F6501");
    EXPECT_EQ(from_file("\x1a\r\n", 1), "F6501");
    // With a lone LF the Ctrl-Z is not third-last: it is part of the value text.
    EXPECT_EQ(from_file("\x1a\n", 1), "F6103");
}

TEST(ListRead, PipeDeliveringPiecesReadsWhatAFileReads)
{
    const std::string input = "12.5\n  -3.75e1  \n\n 30 40\n3*\n99\n,\n1.5+3\r\n2*6\n"
                              "0.1\n" +
                              std::string(200, ' ') + "8\n7";
    const std::string expected = hex(12.5f) + " " + hex(-37.5f) + " " + hex(30.0f) + " null " +
                                 "null " + hex(1500.0f) + " " + hex(6.0f) + " " + hex(0.1f) + " " +
                                 hex(8.0f) + " " + hex(7.0f) + " F6501";
    EXPECT_EQ(from_file(input, 12), expected);
    EXPECT_EQ(from_pipe_in_pieces(input, 3, 12), expected);
    EXPECT_EQ(from_pipe_in_pieces(input, 1, 12), expected);
}

// ---------------------------------------------------------------------------------
// A terminal: one typed line per read.

// A pseudo-terminal in canonical mode with nothing translated; its slave is standard
// input while the object lives, and typed lines go to the master.
class typed_input {
public:
    typed_input()
    {
        support::pseudo_terminal ends = support::open_pseudo_terminal();
        EXPECT_GE(ends.master, 0);
        master_ = ends.master;
        input_.emplace(ends.slave);
    }
    ~typed_input()
    {
        input_.reset();
        ::close(master_);
    }
    typed_input(const typed_input&) = delete;
    typed_input& operator=(const typed_input&) = delete;
    void type(const std::string& bytes)
    {
        EXPECT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

private:
    int master_ = -1;
    std::optional<standard_input> input_;
};

TEST(ListRead, TerminalLinesAreReadOnePerRecord)
{
    const statement_case cases[] = {
        {"45\n50\n", 2, hex(45.0f) + " " + hex(50.0f)},
        {"30 40\n50\n", 2, hex(30.0f) + " " + hex(50.0f)},
        {",\n50\n", 2, "null " + hex(50.0f)},
        {"\n  \n45\n", 1, hex(45.0f)},
        // A trailing null repeat makes the statement read and drop one more line.
        {"3*\n7\n8\n", 2, "null " + hex(8.0f)},
        {"3*\r\n7\r\n8\r\n", 2, "null " + hex(8.0f)},
        {"\n\x04", 1, "F6501"},
        // Ctrl-Z before CR LF ends input; before a Linux terminal's lone LF it does not.
        {"\x1a\r\n", 1, "F6501"},
        {"45\x1a\r\n", 1, "F6501"},
        {"\x1a\n", 1, "F6103"},
        {"4\x1a"
         "5\r\n",
         1, "F6103"},
    };
    for (const auto& test : cases) {
        typed_input terminal;
        terminal.type(test.input);
        EXPECT_EQ(read_statements(test.reads), test.outcomes) << "typed \"" << test.input << "\"";
    }
}

// Statements of several items, which the program never issues: repeat groups run
// across items, and a slash leaves the items after it alone.
TEST(ListRead, RepeatGroupsAndSlashAcrossItems)
{
    struct items_case {
        std::string input;
        std::string outcomes;
    };
    const std::string f7 = hex(7.0f), f8 = hex(8.0f), f9 = hex(9.0f);
    const items_case cases[] = {
        {"3*7\n", f7 + " " + f7 + " " + f7},
        {"2*7 8\n", f7 + " " + f7 + " " + f8},
        {"7 2*8\n", f7 + " " + f8 + " " + f8},
        {"3* 7\n", "null null null"},
        {"7,,8\n", f7 + " null " + f8},
        // The comma joins the blank before it, and the next line goes on the list.
        {"7 , 8\n", f7 + " " + f8 + " " + f9},
        {"7/8\n", f7 + " null null"},
        {"7\n\n8\n", f7 + " " + f8 + " " + f9},
        {"7 2*3*4\n", "F6503"},
    };
    for (const auto& test : cases) {
        standard_input input(support::file_holding(test.input + "9\n"));
        std::string outcomes;
        try {
            recio::begin_read(recio::console_unit);
            for (int i = 0; i < 3; ++i) {
                float value = std::bit_cast<float>(untouched_bits);
                recio::read_real4_item(value);
                bool null = std::bit_cast<std::uint32_t>(value) == untouched_bits;
                outcomes += (i ? " " : "") + (null ? std::string("null") : hex(value));
            }
            recio::end_read();
        } catch (const runtime::run_time_error& error) {
            outcomes = error_text(error.number);
        }
        EXPECT_EQ(outcomes, test.outcomes) << "input \"" << test.input << "\"";
    }
}

TEST(ListRead, TextItemTakesTheValueCharacters)
{
    const text_case cases[] = {
        {"'it''s' x\n", "[it's           ]"}, {"\"a,b\"\n", "[a,b            ]"},
        {"abc,def\n", "[abc            ]"},   {"  0123456789abcdefgh\n", "[0123456789abcde]"},
        {",\n", "[untouched      ]"},
    };
    for (const auto& test : cases) {
        standard_input input(support::file_holding(test.text));
        char text[16] = "untouched      ";
        recio::begin_read(recio::console_unit);
        recio::read_text_item(text, 15);
        recio::end_read();
        EXPECT_EQ("[" + std::string(text, 15) + "]", test.expected) << test.text;
    }
    // A text of length 0 takes the value and stores nothing; it needs no storage.
    standard_input input(support::file_holding("abc\n7\n"));
    recio::begin_read(recio::console_unit);
    recio::read_text_item(nullptr, 0);
    recio::end_read();
    EXPECT_EQ(read_statement(), hex(7.0f));
}

TEST(ListRead, ErrorNamesTheReadStatementAndTheConsole)
{
    standard_input input(support::file_holding("abc\n"));
    recio::begin_read(recio::console_unit);
    float value = 0;
    try {
        recio::read_real4_item(value);
        FAIL() << "abc was read as a real";
    } catch (const runtime::run_time_error& error) {
        EXPECT_EQ(runtime::report_text(error).substr(0, 36),
                  "\r\nrun-time error F6103: READ(CON)\r\n-");
    }
}

} // namespace
