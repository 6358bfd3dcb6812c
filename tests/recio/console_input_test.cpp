// Console input records and A input: READ statements with a format text, on a
// pseudo-terminal (one typed line per read) and on redirected standard input.
#include "recio/console_input.hpp"
#include "recio/statement.hpp"
#include "recio/unit.hpp"
#include "runtime/errors.hpp"

#include "support/terminal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Puts `fd` on standard input (and standard output, when given) for the life of the
// object and sets up the console units afresh, as start-up does.
class standard_handles {
public:
    explicit standard_handles(int in, int out = -1)
    {
        std::fflush(stdout);
        saved_in_ = ::dup(0);
        ::dup2(in, 0);
        if (out >= 0) {
            saved_out_ = ::dup(1);
            ::dup2(out, 1);
        }
        recio::setup_console_units();
    }
    ~standard_handles()
    {
        recio::abandon_statements();
        ::dup2(saved_in_, 0);
        ::close(saved_in_);
        if (saved_out_ >= 0) {
            ::dup2(saved_out_, 1);
            ::close(saved_out_);
        }
    }
    standard_handles(const standard_handles&) = delete;
    standard_handles& operator=(const standard_handles&) = delete;

private:
    int saved_in_ = -1;
    int saved_out_ = -1;
};

// A pseudo-terminal in canonical mode with nothing translated, like a console whose
// lines end with Enter. Lines typed at the master are read from the slave.
class terminal {
public:
    terminal()
    {
        support::pseudo_terminal ends = support::open_pseudo_terminal();
        EXPECT_GE(ends.master, 0);
        master_ = ends.master;
        slave_ = ends.slave;
    }
    ~terminal()
    {
        ::close(slave_);
        ::close(master_);
    }
    terminal(const terminal&) = delete;
    terminal& operator=(const terminal&) = delete;

    int slave() const { return slave_; }
    void type(const std::string& bytes)
    {
        EXPECT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the program wrote to the terminal so far.
    std::string screen()
    {
        std::string bytes;
        char chunk[512];
        int flags = ::fcntl(master_, F_GETFL);
        ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        for (ssize_t got; (got = ::read(master_, chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, static_cast<std::size_t>(got));
        ::fcntl(master_, F_SETFL, flags);
        return bytes;
    }
    // Bytes typed but not read by anyone yet.
    int unread()
    {
        int count = -1;
        ::ioctl(slave_, FIONREAD, &count);
        return count;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

std::string error_text(int number) { return "F" + std::to_string(number); }

// One formatted READ of a 15-character text: the text between brackets, or the error.
std::string read_text(const char* format_text = "(A15)")
{
    char text[15];
    std::fill(std::begin(text), std::end(text), '?');
    try {
        recio::begin_read(recio::console_unit, format_text);
        recio::read_text_item(text, sizeof text);
        recio::end_read();
    } catch (const runtime::run_time_error& error) {
        recio::abandon_statements();
        return error_text(error.number);
    }
    return "[" + std::string(text, sizeof text) + "]";
}

std::string read_real(const char* format_text)
{
    float value = -1.0f;
    try {
        recio::begin_read(recio::console_unit, format_text);
        recio::read_real4_item(value);
        recio::end_read();
    } catch (const runtime::run_time_error& error) {
        recio::abandon_statements();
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
        terminal console;
        standard_handles handles(console.slave());
        console.type(test.typed);
        EXPECT_EQ(read_text(), test.expected) << "typed \"" << test.typed << "\"";
    }
}

TEST(ConsoleInput, EachReadTakesAFreshLine)
{
    terminal console;
    standard_handles handles(console.slave());
    console.type("ns fix\nlonger than fifteen characters\n\nlast\n");
    EXPECT_EQ(read_text(), text15("ns fix"));
    EXPECT_EQ(read_text(), "[longer than fif]");
    // A statement that takes nothing still uses up a line.
    recio::begin_read(recio::console_unit, "(A15)");
    recio::end_read();
    EXPECT_EQ(read_text(), text15("last"));
}

TEST(ConsoleInput, OverlongTypedLineIsDroppedBeforeTheError)
{
    terminal console;
    standard_handles handles(console.slave());
    console.type(std::string(200, 'x') + "\n" + "typed ahead\n");
    EXPECT_EQ(read_text(), "F6407");
    EXPECT_EQ(console.unread(), 0);
}

TEST(ConsoleInput, EndOfInputStaysEnded)
{
    terminal console;
    standard_handles handles(console.slave());
    console.type("\x04"
                 "ns\n");
    EXPECT_EQ(read_text(), "F6501");
    EXPECT_TRUE(recio::console_input_unit().state.end_of_file);
    EXPECT_EQ(read_text(), "F6501");
}

TEST(ConsoleInput, PromptLineEndComesAtTheReadAndOnlyThen)
{
    terminal console;
    std::string screen_before_answer, screen_after;
    std::string answer;
    {
        standard_handles handles(console.slave(), console.slave());
        ASSERT_TRUE(recio::console_shared());
        auto write_line = [](const std::string& text) {
            recio::begin_write(recio::console_unit);
            recio::write_text_item(text.data(), static_cast<int>(text.size()));
            recio::end_write();
        };
        write_line("Enter the code");
        recio::begin_read(recio::console_unit, "(A15)");
        screen_before_answer = console.screen();
        console.type("ew\n");
        char text[15];
        recio::read_text_item(text, sizeof text);
        recio::end_read();
        answer.assign(text, sizeof text);
        write_line("Enter latitude");
        screen_after = console.screen();
    }
    EXPECT_EQ(screen_before_answer, "Enter the code\r\n");
    EXPECT_EQ(answer, "ew" + std::string(13, ' '));
    EXPECT_EQ(screen_after, "Enter latitude");
}

TEST(ConsoleInput, RedirectedInputKeepsTheNextLinesForTheNextStatement)
{
    standard_handles handles(support::file_holding("ns\r\n45\r\n"));
    EXPECT_EQ(read_text(), text15("ns"));
    float value = 0;
    recio::begin_read(recio::console_unit);
    recio::read_real4_item(value);
    recio::end_read();
    EXPECT_EQ(value, 45.0f);
    EXPECT_EQ(read_text(), "F6501");
}

TEST(ConsoleInput, RedirectedLinesOfAnyLength)
{
    std::string first(300, 'a');
    standard_handles handles(support::file_holding(first + "\n" + "second" + "\n" + "end"));
    EXPECT_EQ(read_text(), "[" + first.substr(0, 15) + "]");
    EXPECT_EQ(read_text(), text15("second"));
    EXPECT_EQ(read_text(), text15("end"));
    EXPECT_EQ(read_text(), "F6501");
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
        standard_handles handles(support::file_holding(test.input));
        EXPECT_EQ(read_text(test.format_text), test.expected) << test.format_text;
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
        standard_handles handles(support::file_holding(test.input));
        EXPECT_EQ(read_real(test.format_text), test.expected) << test.format_text;
    }
}

} // namespace
