// List-directed input of a real: whole READ statements on a console in memory that
// holds a file's bytes, delivers them in pieces as a pipe may, or gives one typed line
// per read as a terminal does.
#include "recio/items/editors.hpp"
#include "recio/statement.hpp"
#include "recio/units/console_input.hpp"
#include "runtime/errors.hpp"
#include "support/memory_console.hpp"
#include "support/value_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using support::error_text;
using support::hex;

struct text_case {
    std::string text;
    std::string expected;
};

// ---------------------------------------------------------------------------------
// Whole statements on standard input.

// A quiet NaN that no input produces: a read that leaves it is a null value.
constexpr std::uint32_t untouched_bits = 0x7FC0DEADu;

// One list-directed READ of a real: its bits, "null", or the error number.
std::string read_statement(recio::io_state& io)
{
    float value = std::bit_cast<float>(untouched_bits);
    try {
        recio::begin_read(io, recio::console_unit);
        recio::read_real4_item(io, value);
        recio::end_read(io);
    } catch (const runtime::run_time_error& error) {
        recio::abandon_statements(io);
        return error_text(error.number);
    }
    return std::bit_cast<std::uint32_t>(value) == untouched_bits ? "null" : hex(value);
}

// Up to `count` READ statements, stopping after the first error.
std::string read_statements(recio::io_state& io, int count)
{
    std::string outcomes;
    for (int i = 0; i < count; ++i) {
        std::string outcome = read_statement(io);
        outcomes += (i ? " " : "") + outcome;
        if (outcome[0] == 'F')
            break;
    }
    return outcomes;
}

std::string from_file(const std::string& bytes, int count)
{
    support::memory_console console(bytes);
    return read_statements(console.io, count);
}

// The bytes arrive `piece` at a time, each in a read of its own.
std::string from_pipe_in_pieces(const std::string& bytes, std::size_t piece, int count)
{
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        pieces.push_back(bytes.substr(at, piece));
    recio::memory_source input(pieces);
    recio::memory_sink output;
    recio::io_state io({&input, &output, &output, false, false});
    return read_statements(io, count);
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
}

TEST(ListRead, NumbersOfAnyLengthAreReadAsTheShortOnes)
{
    struct case_row {
        std::string input;
        std::string outcome;
    };
    const std::string zeros(300, '0');
    const case_row cases[] = {
        {zeros + "5\n", hex(5.0f)},
        {zeros + "7,8\n", hex(7.0f)}, // ended by a separator, not by the record
        {"-1" + zeros + "e-300\n", hex(-1.0f)},
        {"." + std::string(400, '3') + "\n", hex(0.33333334f)},
        {"2" + zeros + "." + zeros + "1d-300\n", hex(2.0f)},
        {"1" + zeros + "\n", "F6104"},
        {"1" + std::string(400, '0') + "\n", "F6102"},
        {"1" + zeros + "x\n", "F6103"},
        // Past the longest value of any kind only a number's bytes join a value: a line
        // of bytes no number holds is refused there, not gathered without end.
        {std::string(100000, '\0') + "\n", "F6103"},
        {"'" + std::string(1000, '4') + "'\n", "F6504"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(from_file(test.input, 1), test.outcome) << test.input.substr(0, 20) << "...";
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
        support::memory_console terminal(test.input, true);
        EXPECT_EQ(read_statements(terminal.io, test.reads), test.outcomes)
            << "typed \"" << test.input << "\"";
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
        support::memory_console console(test.input + "9\n");
        recio::io_state& io = console.io;
        std::string outcomes;
        try {
            recio::begin_read(io, recio::console_unit);
            for (int i = 0; i < 3; ++i) {
                float value = std::bit_cast<float>(untouched_bits);
                recio::read_real4_item(io, value);
                bool null = std::bit_cast<std::uint32_t>(value) == untouched_bits;
                if (i > 0)
                    outcomes += ' ';
                outcomes += null ? std::string("null") : hex(value);
            }
            recio::end_read(io);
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
        support::memory_console console(test.text);
        char text[16] = "untouched      ";
        recio::begin_read(console.io, recio::console_unit);
        recio::read_text_item(console.io, text, 15);
        recio::end_read(console.io);
        EXPECT_EQ("[" + std::string(text, 15) + "]", test.expected) << test.text;
    }
    // A text of length 0 takes the value and stores nothing; it needs no storage.
    support::memory_console console("abc\n7\n");
    recio::begin_read(console.io, recio::console_unit);
    recio::read_text_item(console.io, nullptr, 0);
    recio::end_read(console.io);
    EXPECT_EQ(read_statement(console.io), hex(7.0f));
}

TEST(ListRead, ErrorNamesTheReadStatementAndTheConsole)
{
    support::memory_console console("abc\n");
    recio::begin_read(console.io, recio::console_unit);
    float value = 0;
    try {
        recio::read_real4_item(console.io, value);
        FAIL() << "abc was read as a real";
    } catch (const runtime::run_time_error& error) {
        EXPECT_EQ(runtime::report_text(error).substr(0, 36),
                  "\r\nrun-time error F6103: READ(CON)\r\n-");
    }
}

// ---------------------------------------------------------------------------------
// The short way for a value of plain bytes up to the record end, held to the scan:
// statements of every shape on the same input, their real items read one way or the
// other, give the same values, errors and reports and leave the same input.

enum class console_kind { file, terminal, pipe_in_pieces };

// A real item of the statement in progress, through the scan alone.
void scan_real(recio::io_state& io, float& value)
{
    recio::statement_record& statement = recio::current_statement(io);
    recio::list_read_real4(statement.record, std::get<recio::list_input>(statement.state).scan,
                           value, recio::value_way::scan);
}

std::string shape_transcript(const std::string& input, console_kind kind, const std::string& shape,
                             bool scanned)
{
    std::vector<std::string> pieces;
    if (kind == console_kind::terminal) {
        pieces = support::typed_lines(input);
    } else {
        std::size_t piece = kind == console_kind::pipe_in_pieces ? 3 : input.size() + 1;
        for (std::size_t at = 0; at < input.size(); at += piece)
            pieces.push_back(input.substr(at, piece));
    }
    recio::memory_source source(pieces);
    recio::memory_sink output;
    bool terminal = kind == console_kind::terminal;
    recio::io_state io({&source, &output, &output, terminal, terminal});
    std::string transcript;
    for (int statement = 0; statement < 4; ++statement) {
        float value = std::bit_cast<float>(untouched_bits);
        char text[6] = {'#', '#', '#', '#', '#', '#'};
        try {
            recio::begin_read(io, recio::console_unit);
            for (char item : shape) {
                if (item == 't')
                    recio::read_text_item(io, text, sizeof text);
                else if (scanned)
                    scan_real(io, value);
                else
                    recio::read_real4_item(io, value);
            }
            recio::end_read(io);
            transcript += hex(value) + " [" + std::string(text, sizeof text) + "]";
        } catch (const runtime::run_time_error& error) {
            recio::abandon_statements(io);
            transcript += error_text(error.number) + " " + std::to_string(int(error.kind)) + " " +
                          error.unit_name + " " + error.message + " " + hex(value);
        }
        transcript += "\n";
    }
    const recio::unit_record& unit = recio::console_input_unit(io.units);
    return transcript + "unread " + std::to_string(source.unread()) + " at " +
           std::to_string(unit.position) + "/" + std::to_string(unit.last) + " screen " +
           output.bytes;
}

void expect_short_way_reads_as_the_scan(const std::string& input)
{
    const std::string shapes[] = {"r", "rr", "rt", "tr", "rrr"};
    for (console_kind kind :
         {console_kind::file, console_kind::terminal, console_kind::pipe_in_pieces})
        for (const std::string& shape : shapes)
            ASSERT_EQ(shape_transcript(input, kind, shape, false),
                      shape_transcript(input, kind, shape, true))
                << "shape " << shape << " console " << int(kind) << " input \"" << input << "\"";
}

TEST(ListRead, ShortWayForAValueUpToTheRecordEndReadsAsTheScan)
{
    const std::string inputs[] = {
        "8\n131\n11.\n-5.\n",
        "-6.55\r\n118\r\n",
        "1.5\n\n2\n",
        "abc\n2\n",
        "1e5\n+.5\n-\n.\n",
        "1.2.3\n7\n",
        "1234567890123456\n0000000000000001.5\n",
        "1e40\n1e39\n3.5e38\n",
        "8 \n 9\n10,\n11/\n",
        "2*3\n4\n",
        "'ab'\n5\n",
        "(1)\n6\n",
        "45\x1a\r\n",
        "\x1a\n",
        "7",
        "",
        std::string(258, '1') + "\n" + std::string(259, '2') + "\n" + std::string(260, '3') + "\n",
        std::string(131, '4') + "\n" + "5\n",
        std::string(135, '6') + "\n" + "5\n",
    };
    for (const std::string& input : inputs)
        expect_short_way_reads_as_the_scan(input);
}

TEST(ListRead, ShortWayForAValueUpToTheRecordEndReadsAsTheScanOnRandomLines)
{
    const std::string alphabet = "0123456789012345678901234567890123456789..--+eE ,/*\n\n\n\r'(x";
    std::uint32_t seed = 20261222u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < 1500; ++i) {
        std::string input;
        std::size_t length = next() % 24;
        for (std::size_t k = 0; k < length; ++k)
            input += alphabet[next() % alphabet.size()];
        expect_short_way_reads_as_the_scan(input);
    }
}

} // namespace
