// Console input records and A input: READ statements with a format text, on a
// console in memory that gives one typed line per read like a terminal, or holds the
// bytes of redirected standard input.
#include "recio/items/editors.hpp"
#include "recio/statement.hpp"
#include "recio/units/console_input.hpp"
#include "runtime/errors.hpp"
#include "support/memory_console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

std::string error_text(int number) { return "F" + std::to_string(number); }

// One formatted READ of a 15-character text: the text between brackets, or the error.
std::string read_text(recio::io_state& io, const char* format_text = "(A15)")
{
    char text[15];
    std::fill(std::begin(text), std::end(text), '?');
    try {
        recio::begin_read(io, recio::console_unit, format_text);
        recio::read_text_item(io, text, sizeof text);
        recio::end_read(io);
    } catch (const runtime::run_time_error& error) {
        recio::abandon_statements(io);
        return error_text(error.number);
    }
    return "[" + std::string(text, sizeof text) + "]";
}

std::string read_real(recio::io_state& io, const char* format_text)
{
    float value = -1.0f;
    try {
        recio::begin_read(io, recio::console_unit, format_text);
        recio::read_real4_item(io, value);
        recio::end_read(io);
    } catch (const runtime::run_time_error& error) {
        recio::abandon_statements(io);
        return error_text(error.number);
    }
    return std::to_string(value);
}

std::string text15(const std::string& text)
{
    return "[" + text + std::string(15 - text.size(), ' ') + "]";
}

struct typed_case {
    std::string typed;
    std::string expected;
};

TEST(ConsoleInput, TypedLineIntoFifteenCharacters)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    const std::string line130 = letters + std::string(104, 'x');
    const typed_case cases[] = {
        {"ns\n", text15("ns")},
        {"  ns\n", text15("  ns")},
        {"NS\n", text15("NS")},
        {"ns fix\n", text15("ns fix")},
        {"ns\r\n", text15("ns")},
        {"ns\t\n", text15("ns\t")},
        {"\n", text15("")},
        {"\r\n", text15("")},
        {letters.substr(0, 20) + "\n", "[" + letters.substr(0, 15) + "]"},
        {"\xe9t\xe9\x01\n", text15("\xe9t\xe9\x01")},
        // Ctrl-Z counts only as the third-last byte of the line: before CR LF, or, with
        // a lone LF, one character before the end.
        {"a\x1a"
         "bc\n",
         text15("a\x1a"
                "bc")},
        {"\x1a\n", text15("\x1a")},
        {"\x1a\r\n", "F6501"},
        {"abc\x1a\r\n", "F6501"},
        {"a\x1a"
         "b\n",
         "F6501"},
        {"\x04", "F6501"},
        // 130 characters and the line end fit the 132-byte record; 131 do not.
        {line130 + "\n", "[" + letters.substr(0, 15) + "]"},
        {line130 + "\r\n", "[" + letters.substr(0, 15) + "]"},
        {line130 + "y\n", "F6407"},
        {line130 + "y\r\n", "F6407"},
        {line130 + "y\x1a\r\n", "F6407"},
        {line130 + std::string(100, 'y') + "\n", "F6407"},
    };
    for (const auto& test : cases) {
        support::memory_console console(test.typed, true);
        EXPECT_EQ(read_text(console.io), test.expected) << "typed \"" << test.typed << "\"";
    }
}

TEST(ConsoleInput, EachReadTakesAFreshLine)
{
    support::memory_console console("ns fix\nlonger than fifteen characters\n\nlast\n", true);
    EXPECT_EQ(read_text(console.io), text15("ns fix"));
    EXPECT_EQ(read_text(console.io), "[longer than fif]");
    // A statement that takes nothing still uses up a line.
    recio::begin_read(console.io, recio::console_unit, "(A15)");
    recio::end_read(console.io);
    EXPECT_EQ(read_text(console.io), text15("last"));
}

TEST(ConsoleInput, OverlongTypedLineIsDroppedBeforeTheError)
{
    support::memory_console console(std::string(200, 'x') + "\n" + "typed ahead\n", true);
    EXPECT_EQ(read_text(console.io), "F6407");
    EXPECT_EQ(console.input.unread(), 0u);
}

TEST(ConsoleInput, EndOfInputStaysEnded)
{
    support::memory_console console("\x04"
                                    "ns\n",
                                    true);
    EXPECT_EQ(read_text(console.io), "F6501");
    EXPECT_TRUE(recio::console_input_unit(console.io.units).state.end_of_file);
    EXPECT_EQ(read_text(console.io), "F6501");
}

TEST(ConsoleInput, PromptLineEndComesAtTheReadAndOnlyThen)
{
    support::memory_console console("ew\n", true);
    recio::io_state& io = console.io;
    ASSERT_TRUE(recio::console_shared(io.units));
    auto write_line = [&io](const std::string& text) {
        recio::begin_write(io, recio::console_unit);
        recio::write_text_item(io, text.data(), static_cast<int>(text.size()));
        recio::end_write(io);
    };
    write_line("Enter the code");
    recio::begin_read(io, recio::console_unit, "(A15)");
    std::string screen_before_answer = console.output.bytes;
    char text[15];
    recio::read_text_item(io, text, sizeof text);
    recio::end_read(io);
    std::string answer(text, sizeof text);
    write_line("Enter latitude");
    EXPECT_EQ(screen_before_answer, "Enter the code\r\n");
    EXPECT_EQ(answer, "ew" + std::string(13, ' '));
    EXPECT_EQ(console.output.bytes.substr(screen_before_answer.size()), "Enter latitude");
}

TEST(ConsoleInput, RedirectedInputKeepsTheNextLinesForTheNextStatement)
{
    support::memory_console console("ns\r\n45\r\n");
    EXPECT_EQ(read_text(console.io), text15("ns"));
    float value = 0;
    recio::begin_read(console.io, recio::console_unit);
    recio::read_real4_item(console.io, value);
    recio::end_read(console.io);
    EXPECT_EQ(value, 45.0f);
    EXPECT_EQ(read_text(console.io), "F6501");
}

TEST(ConsoleInput, RedirectedLinesOfAnyLength)
{
    std::string first(300, 'a');
    support::memory_console console(first + "\n" + "second" + "\n" + "end");
    EXPECT_EQ(read_text(console.io), "[" + first.substr(0, 15) + "]");
    EXPECT_EQ(read_text(console.io), text15("second"));
    EXPECT_EQ(read_text(console.io), text15("end"));
    EXPECT_EQ(read_text(console.io), "F6501");
}

// finish_record on redirected input drops everything up to and including the next LF,
// however far and however many reads away, whether the LF is the next byte (the usual
// end) or not; what follows stays. From every place in lines of every kind, from a
// file and from a pipe in pieces, against the bytes after that LF (a last line without
// one gets it).
TEST(ConsoleInput, FinishingARecordDropsUpToTheNextLineFeed)
{
    const std::string inputs[] = {
        "ab\ncd\n",
        "\n\n\nx\n",
        "ab\r\ncd\r\n",
        "a\rb\nc",
        std::string(140, 'x') + "\nrest\n",
        std::string(131, 'y') + "\n" + std::string(132, 'z') + "\nend",
        "no line end",
    };
    for (const std::string& input : inputs) {
        std::string lines = input.back() == '\n' ? input : input + "\n";
        for (std::size_t piece : {input.size() + 1, std::size_t{1}, std::size_t{5}}) {
            for (std::size_t skip = 0; skip < lines.size(); ++skip) {
                std::vector<std::string> pieces;
                for (std::size_t at = 0; at < input.size(); at += piece)
                    pieces.push_back(input.substr(at, piece));
                recio::memory_source source(pieces);
                recio::memory_sink output;
                recio::io_state io({&source, &output, &output, false, false});
                recio::transfer on = recio::start_transfer(
                    runtime::statement_kind::read, &recio::console_input_unit(io.units), &io.units);
                for (std::size_t taken = 0; taken < skip;) {
                    std::string_view bytes = recio::record_in_hand(on);
                    std::size_t n = std::min(bytes.size(), skip - taken);
                    recio::take_from_record(on, static_cast<int>(n));
                    taken += n;
                }
                recio::finish_record(on);
                std::string rest;
                try {
                    for (;;) {
                        std::string_view bytes = recio::record_in_hand(on);
                        rest += bytes;
                        recio::take_from_record(on, static_cast<int>(bytes.size()));
                    }
                } catch (const runtime::run_time_error& error) {
                    EXPECT_EQ(error.number, 6501);
                }
                EXPECT_EQ(rest, lines.substr(lines.find('\n', skip) + 1))
                    << "input \"" << input << "\" piece " << piece << " skip " << skip;
            }
        }
    }
}

TEST(ConsoleInput, WidthOfTheEditDescriptor)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz\n";
    struct width_case {
        const char* format_text;
        std::string input;
        std::string expected;
    };
    const width_case cases[] = {
        {"(A15)", letters, "[abcdefghijklmno]"},
        {"(A)", letters, "[abcdefghijklmno]"},
        {"(A20)", letters, "[fghijklmnopqrst]"},
        {"(A3)", letters, text15("abc")},
        {"(A20)", "abc\n", text15("")},
        {"(A20)", "abcdefgh\n", text15("fgh")},
        {"(I5)", letters, "F6205"},
        {"(F5.2)", letters, "F6205"},
        {"('x',A15)", letters, "F6509"},
        {"A15)", letters, "F6981"},
    };
    for (const auto& test : cases) {
        support::memory_console console(test.input);
        EXPECT_EQ(read_text(console.io, test.format_text), test.expected) << test.format_text;
    }
}

// What an input statement does with the descriptors that edit no item.
TEST(ConsoleInput, InputFormatsSkipMovesAndRefuseLiterals)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz\n";
    {
        support::memory_console console(letters);
        EXPECT_EQ(read_text(console.io, "(1X,T5,TL2,TR3,SP,BZ,2P,A15)"), "[abcdefghijklmno]");
        const recio::format_cursor& cursor =
            std::get<recio::formatted_input>(recio::current_statement(console.io).state).cursor;
        EXPECT_TRUE(cursor.blanks_as_zeros);
        EXPECT_TRUE(cursor.plus_signs);
        EXPECT_EQ(cursor.scale_factor, 2);
    }
    struct end_case {
        const char* format_text;
        std::string expected;
    };
    const end_case cases[] = {
        {"(A15,:,'x')", "[abcdefghijklmno]"},
        {"(A15,$,'x')", "F6509"},
        {"(2A15,'x')", "[abcdefghijklmno]"},
    };
    for (const auto& test : cases) {
        support::memory_console console(letters);
        EXPECT_EQ(read_text(console.io, test.format_text), test.expected) << test.format_text;
    }
}

TEST(ConsoleInput, RealThroughANumericEditDescriptor)
{
    struct real_case {
        const char* format_text;
        std::string input;
        std::string expected;
    };
    const real_case cases[] = {
        {"(F5.2)", "  123\n", std::to_string(1.23f)},
        {"(F5.2)", "1.5\n", std::to_string(1.5f)},
        {"(F6.2)", "-1.5e2x\n", std::to_string(-150.0f)},
        {"(E10.3)", "    1.5e-1\n", std::to_string(0.15f)},
        {"(BZ,F5.2)", " 1 2 \n", std::to_string(10.2f)},
        {"(F5.2)", " 1 2 \n", std::to_string(0.12f)},
        {"(2P,F5.0)", "100\n", std::to_string(1.0f)},
        {"(2P,F5.0)", "1e2\n", std::to_string(100.0f)},
        {"(F5.2)", "\n", std::to_string(0.0f)},
        {"(F5.2)", "abc\n", "F6103"},
        {"(I5)", "1\n", "F6206"},
        {"(A5)", "1\n", "F6206"},
    };
    for (const auto& test : cases) {
        support::memory_console console(test.input);
        EXPECT_EQ(read_real(console.io, test.format_text), test.expected) << test.format_text;
    }
}

// A format of one A descriptor takes its item without walking the cursor. Formats that
// the cursor must walk but that read the same ("(1A15)", "((A15))", "(A15,:)") hold it
// to the walk: statements of every shape on the same input give the same texts,
// values, errors and reports, leave the same input, and show the same screen.
std::string statements_transcript(const std::string& input, bool terminal, const char* format,
                                  const std::string& shape)
{
    support::memory_console console(input, terminal);
    recio::io_state& io = console.io;
    std::string transcript;
    for (int statement = 0; statement < 3; ++statement) {
        const recio::item_value prompt[] = {"?"};
        recio::write_statement(io, recio::console_unit, prompt);
        char text[20];
        float value = -1.0f;
        std::fill(std::begin(text), std::end(text), '#');
        try {
            recio::begin_read(io, recio::console_unit, format);
            for (char item : shape) {
                if (item == 'r')
                    recio::read_real4_item(io, value);
                else if (item == 'z')
                    recio::read_text_item(io, text, 0);
                else if (item == 'l')
                    recio::read_text_item(io, text, 20);
                else
                    recio::read_text_item(io, text, 15);
            }
            recio::end_read(io);
            transcript += "[" + std::string(text, sizeof text) + "] " + std::to_string(value);
        } catch (const runtime::run_time_error& error) {
            recio::abandon_statements(io);
            transcript += error_text(error.number) + " " + std::to_string(int(error.kind)) + " " +
                          error.unit_name + " " + error.message;
        }
        transcript += "\n";
    }
    return transcript + "unread " + std::to_string(console.input.unread()) + "\nscreen " +
           console.output.bytes;
}

TEST(ConsoleInput, LoneADescriptorReadsAsTheCursorWalks)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    const std::string inputs[] = {
        "ns\nfix\ny\n",
        "",
        "\x04",
        "\n\r\nx",
        "ab\rcd\n12\n",
        "a\x1a\r\n",
        "\x1a\n\x1a\r\n",
        letters + "\n" + letters.substr(0, 15) + "\n" + letters.substr(0, 14) + "\r\n",
        std::string(130, 'x') + "\n" + std::string(131, 'y') + "\n" + "last",
        std::string(300, 'z') + "\n" + std::string(131, 'w') + "\r\nend\n",
        "1.5\n2\n3\n",
    };
    struct format_pair {
        const char* lone;
        const char* walked;
    };
    const format_pair formats[] = {
        {"(A15)", "(1A15)"}, {"(A15)", "((A15))"}, {"(A15)", "(A15,:)"}, {"(a15)", "(1A15)"},
        {"(A)", "(1A)"},     {"(A3)", "(1A3)"},    {"(A20)", "(1A20)"},  {"(A1)", "((A1))"},
    };
    const std::string shapes[] = {"t", "", "tt", "tr", "r", "z", "l", "ttt", "rt"};
    for (const std::string& input : inputs)
        for (bool terminal : {false, true})
            for (const format_pair& pair : formats)
                for (const std::string& shape : shapes)
                    EXPECT_EQ(statements_transcript(input, terminal, pair.lone, shape),
                              statements_transcript(input, terminal, pair.walked, shape))
                        << pair.lone << " " << pair.walked << " shape \"" << shape << "\" terminal "
                        << terminal << " input \"" << input << "\"";
}

// A input one byte at a time, as it is defined: the first w - n characters of the
// field skipped, then up to min(w, n) stored, a record end (CR or LF) stopping either
// and staying in the record, the rest of the text blank.
void a_input_by_bytes(recio::transfer& on, int w, char* text, int n)
{
    n = std::max(n, 0);
    auto next = [&on](char& c) {
        std::string_view bytes = recio::record_in_hand(on);
        if (bytes[0] == '\n' || bytes[0] == '\r')
            return false;
        c = bytes[0];
        recio::take_from_record(on, 1);
        return true;
    };
    int stored = 0;
    bool ended = false;
    char c = 0;
    for (int skipped = 0; skipped < w - n && !ended; ++skipped)
        ended = !next(c);
    while (!ended && stored < std::min(w, n)) {
        if (next(c))
            text[stored++] = c;
        else
            ended = true;
    }
    std::fill(text + stored, text + n, ' ');
}

// A input takes its field from the record in hand in runs, across the windows a long
// line comes in: held to the byte-at-a-time reading for every width and text length
// around the usual ones, on lines of every kind, from a file, a pipe in pieces and a
// terminal: the same text, errors and input left, item after item and record after
// record.
std::string a_input_transcript(const std::vector<std::string>& pieces, bool terminal, int w, int n,
                               bool by_bytes)
{
    recio::memory_source source(pieces);
    recio::memory_sink output;
    recio::io_state io({&source, &output, &output, terminal, terminal});
    recio::transfer on = recio::start_transfer(runtime::statement_kind::read,
                                               &recio::console_input_unit(io.units), &io.units);
    std::string transcript;
    for (int item = 0; item < 6; ++item) {
        char text[20];
        std::fill(std::begin(text), std::end(text), '#');
        try {
            if (by_bytes)
                a_input_by_bytes(on, w, text, n);
            else
                recio::a_input(on, w, text, n);
            transcript += "[" + std::string(text, sizeof text) + "]";
            // A record end clears the line end a prompt would owe.
            recio::console_input_unit(io.units).state.line_end_pending = true;
            if (item % 2 == 1)
                recio::finish_record(on);
        } catch (const runtime::run_time_error& error) {
            transcript += error_text(error.number);
            break;
        }
        const recio::unit_record& unit = *on.unit;
        transcript += " " + std::to_string(unit.position) + "/" + std::to_string(unit.last) +
                      (unit.state.line_end_pending ? " owed\n" : "\n");
    }
    return transcript + "unread " + std::to_string(source.unread());
}

TEST(ConsoleInput, AInputTakesItsFieldAsByteByByte)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    const std::string inputs[] = {
        "fix\ny\nns\n",
        "\n\r\n\rx\n",
        letters + "\n" + letters.substr(0, 16) + "\r\n" + letters.substr(0, 15) + "\n",
        std::string(125, 'a') + "\n" + letters + "\n",
        std::string(129, 'b') + "\r\n" + "cd\n",
        std::string(140, 'e') + "\n" + "f",
        "a\x1a\r\n",
        "",
    };
    for (const std::string& input : inputs) {
        std::vector<std::string> in_pieces;
        for (std::size_t at = 0; at < input.size(); at += 5)
            in_pieces.push_back(input.substr(at, 5));
        const std::pair<std::vector<std::string>, bool> consoles[] = {
            {{input}, false},
            {in_pieces, false},
            {support::typed_lines(input), true},
        };
        for (const auto& [pieces, terminal] : consoles)
            for (int w = 0; w <= 18; ++w)
                for (int n = 0; n <= 18; ++n)
                    ASSERT_EQ(a_input_transcript(pieces, terminal, w, n, false),
                              a_input_transcript(pieces, terminal, w, n, true))
                        << "w " << w << " n " << n << " terminal " << terminal << " input \""
                        << input << "\"";
    }
}

} // namespace
