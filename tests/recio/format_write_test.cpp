// Formatted WRITE statements on a file unit: the bytes each format text and item
// list put into the file, and the run-time errors they raise.
#include "recio/statement.hpp"
#include "runtime/errors.hpp"
#include "support/memory_console.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A tagged item: type picks the one payload write_statement reads, and the others keep their
// defaults. expect_fields prints all three on a failure, so they need a defined value even when
// unused.
struct value {
    enum { text, real, integer } type;
    std::string characters;
    float real4 = 0;
    std::int32_t int4 = 0;
};

// These helpers fill value by position, so a member added or moved in the struct has to be matched
// here; i() passes an empty text and a zero real just to reach int4.
value t(std::string characters) { return {value::text, std::move(characters)}; }
value r(float number) { return {value::real, {}, number}; }
value i(std::int32_t number) { return {value::integer, {}, 0, number}; }
// Takes the float from its exact bit pattern, so that a test can name one particular infinity or
// NaN.
value bits(std::uint32_t pattern) { return r(std::bit_cast<float>(pattern)); }

// The text padded to the program's 15-character fixed-length texts.
value t15(std::string characters)
{
    // resize also cuts: a text of more than 15 characters would lose its tail here.
    characters.resize(15, ' ');
    return t(std::move(characters));
}

// All five patterns have the exponent bits set. A zero fraction makes an infinity, and a set top
// fraction bit makes a quiet NaN. indefinite differs from quiet_nan in the sign bit alone, yet the
// two are expected to print differently (1#IND against 1#QNAN), so the sign must survive on the
// way to the editor.
const value positive_infinity = bits(0x7F800000);
const value negative_infinity = bits(0xFF800000);
const value indefinite = bits(0xFFC00000);
const value quiet_nan = bits(0x7FC00000);
const value signalling_nan = bits(0x7F800001);

// Bytes and error are compared together because a failing statement still leaves what it wrote
// before the error: (I3,I) with the item 1 gives "  1" and 6980.
struct outcome {
    std::string bytes; // what the file holds once the unit is closed
    int error = 0;
};

bool operator==(const outcome& a, const outcome& b)
{
    return a.bytes == b.bytes && a.error == b.error;
}

// gtest finds this operator through the type's namespace and uses it in failure messages. Line
// ends are shown as \r and \n, so a missing or doubled record end can be seen in the report.
std::ostream& operator<<(std::ostream& out, const outcome& result)
{
    out << '"';
    for (char ch : result.bytes) {
        if (ch == '\r')
            out << "\\r";
        else if (ch == '\n')
            out << "\\n";
        else
            out << ch;
    }
    return out << '"' << (result.error ? " F" + std::to_string(result.error) : "");
}

// One formatted WRITE on unit 4 of `io`; the run-time error it raised, or 0.
int write_statement(recio::io_state& io, std::string_view format, const std::vector<value>& items)
{
    // Begin, items and end share one try block because an error may come from any of them: a
    // format can be wrong in its first character, in the middle of the item list, or only where
    // the walk goes on after the last item.
    try {
        recio::begin_write(io, 4, format);
        for (const value& item : items) {
            // The text goes over as pointer and length, so an empty text is an item like any other
            // and is not skipped.
            if (item.type == value::text)
                recio::write_text_item(io, item.characters.data(),
                                       static_cast<int>(item.characters.size()));
            else if (item.type == value::real)
                recio::write_real4_item(io, item.real4);
            else
                recio::write_int4_item(io, item.int4);
        }
        recio::end_write(io);
    } catch (const runtime::run_time_error& error) {
        // After an error end_write is not reached, so the open statement is given up here; the
        // callers go on to use the same io_state, at least to close unit 4.
        recio::abandon_statements(io);
        return error.number;
    }
    return 0;
}

// One formatted WRITE on unit 4, a file unit writing to memory.
outcome write(std::string_view format, const std::vector<value>& items)
{
    support::memory_console console("");
    recio::io_state& io = console.io;
    recio::memory_sink file;
    // The unit is given the address of the local sink, so file has to outlive the close below.
    recio::connect_unit(io.units, recio::make_file_record(4, &file, "results.txt", true));
    outcome result;
    result.error = write_statement(io, format, items);
    // The close comes before the bytes are read. A statement that ends in $ or in an error leaves
    // a record without its line end, and the expected bytes include that part.
    recio::close_unit(io, 4);
    result.bytes = file.bytes;
    return result;
}

// error comes last and defaults to 0, so a case that leaves it out expects success. The views do
// not own their characters; the cases in this file fill them from literals and constants.
struct write_case {
    std::string_view format;
    std::vector<value> items;
    std::string_view bytes; // records with their CR LF
    int error = 0;
};

// Each case runs through write() with a console, unit and file of its own, so cases do not affect
// one another and their order is free. The format text is printed because it is what tells the
// cases apart.
void expect_cases(const std::vector<write_case>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(write(c.format, c.items), (outcome{std::string(c.bytes), c.error}))
            << "format text: " << c.format;
}

// One field: the record a one-descriptor format text gives each single item.
void expect_fields(std::string_view format,
                   std::initializer_list<std::pair<value, std::string>> cases)
{
    // The CR LF is added here, so the tables give the bare field. Error 0 is required too, which
    // means an overflowing field must show asterisks without raising anything.
    for (const auto& [item, field] : cases)
        EXPECT_EQ(write(format, {item}), (outcome{field + "\r\n", 0}))
            << "format text: " << format << ", item " << item.real4 << "/" << item.int4 << "/"
            << item.characters;
}

// ---- The results file ----------------------------------------------------------

constexpr std::string_view header_format =
    "(1X,'Tracking',1X,'latitude',1X,'day no.',2X,'hour',2X,'slope',2X,'Azimuth',2X,'Theta',"
    "1X,' day length(hours)',1X,'Zenith angle',2X,' Rb ')";
// The widths add up to the header's 93 columns: 7 to the end of A5, then 16, 24, 32, 39, 47, 55,
// 63, 82 and 93 after the following fields. A changed width or gap here shifts the columns away
// from their headings.
constexpr std::string_view data_format =
    "(2X,A5,4X,F5.2,4X,F4.0,4X,F4.1,2X,F5.1,3X,F5.1,3X,F5.1,5X,I3,14X,F5.1,6X,F5.2)";

TEST(FormatWrite, ResultsFileRecords)
{
    // The rows include values that do not fit or that round at the edge. In F5.2, -34 would need
    // the six characters of "-34.00" and becomes asterisks; 9.25 in F4.1 rounds up to 9.3; 99.96
    // in F5.1 carries to 100.0 and still fits. A5 takes the first five of the 15 characters.
    expect_cases({
        {header_format,
         {},
         " Tracking latitude day no.  hour  slope  Azimuth  Theta  day length(hours) Zenith "
         "angle   Rb \r\n"},
        {data_format,
         {t15("fix"), r(43), r(44), r(10.5f), r(45), r(15), r(35.2f), i(10), r(60.6f), r(1.66f)},
         "  fix      43.00     44.    10.5   45.0    15.0    35.2      10               60.6  "
         "     1.66\r\n"},
        {data_format,
         {t15("ns"), r(40), r(172), r(9), r(0), r(0), r(6.4f), i(14), r(41.2f), r(1.32f)},
         "  ns       40.00    172.     9.0     .0      .0     6.4      14               41.2  "
         "     1.32\r\n"},
        {data_format,
         {t15("ew"), r(-34), r(355), r(15), r(0), r(0), r(40.4f), i(14), r(40.5f), r(1.0f)},
         "  ew       *****    355.    15.0     .0      .0    40.4      14               40.5  "
         "     1.00\r\n"},
        {data_format,
         {t15("fix"), r(31.95f), r(172.0f), r(14.5f), r(30.0f), r(-15.0f), r(25.43f), i(13),
          r(20.1f), r(1.234f)},
         "  fix      31.95    172.    14.5   30.0   -15.0    25.4      13               20.1  "
         "     1.23\r\n"},
        {data_format,
         {t15("ns"), r(-33.87f), r(1.0f), r(9.25f), r(0.0f), r(0.0f), r(0.25f), i(10), r(99.96f),
          r(-0.456f)},
         "  ns       *****      1.     9.3     .0      .0      .3      10              100.0  "
         "     -.46\r\n"},
        {data_format,
         {t15("ew"), r(-5.5f), r(365.0f), r(0.04f), r(45.0f), r(0.0f), indefinite, i(INT_MIN),
          indefinite, positive_infinity},
         "  ew       -5.50    365.      .0   45.0      .0   1#IND     ***              1#IND  "
         "    1#INF\r\n"},
        {data_format,
         {t15("fix"), r(0.5f), r(32.0f), r(12.0f), r(90.0f), r(180.0f), r(90.0f), i(12), r(0.0f),
          r(0.0f)},
         "  fix        .50     32.    12.0   90.0   180.0    90.0      12                 .0  "
         "      .00\r\n"},
    });
}

// Checks that nothing carries over from one statement to the next on a unit that stays open,
// whereas write() opens a new unit for each statement.
TEST(FormatWrite, ResultsRecordsAre93CharactersAndFollowEachOther)
{
    // The header and two data records written in turn on one unit: the file holds each
    // record as it comes alone, 93 characters and CR LF, one right after the other.
    const std::vector<value> first = {t15("ns"), r(40),   r(172), r(9),     r(0),
                                      r(0),      r(6.4f), i(14),  r(41.2f), r(1.32f)};
    const std::vector<value> second = {t15("fix"), r(-33.5f), r(1),  r(15.25f), r(30),
                                       r(-10),     r(88.2f),  i(13), r(75.5f),  r(0.05f)};
    support::memory_console console("");
    recio::io_state& io = console.io;
    recio::memory_sink file;
    recio::connect_unit(io.units, recio::make_file_record(4, &file, "results.txt", true));
    // ASSERT, not EXPECT: once one of the three statements has failed, comparing the joined file
    // would only repeat that failure in a less readable form.
    ASSERT_EQ(write_statement(io, header_format, {}), 0);
    ASSERT_EQ(write_statement(io, data_format, first), 0);
    ASSERT_EQ(write_statement(io, data_format, second), 0);
    recio::close_unit(io, 4);

    // The reference records come from the same formatter, each on a fresh unit, so this comparison
    // tests independence between statements; the exact bytes are held by the tests with literal
    // records.
    const std::string alone[] = {write(header_format, {}).bytes, write(data_format, first).bytes,
                                 write(data_format, second).bytes};
    EXPECT_EQ(file.bytes, alone[0] + alone[1] + alone[2]);
    // If the two data records were equal, the comparison above could not notice one written twice
    // or the two swapped.
    EXPECT_NE(alone[1], alone[2]);
    for (const std::string& record : alone) {
        ASSERT_EQ(record.size(), 95u) << record;
        EXPECT_EQ(record.substr(93), "\r\n");
        // The first CR or LF must be at index 93, which rules out a line end inside the record as
        // well as a wrong length.
        EXPECT_EQ(record.find_first_of("\r\n"), 93u) << record;
    }
}

// ---- Walking the format --------------------------------------------------------

TEST(FormatWrite, RecordsFromRepeatsGroupsAndReversion)
{
    // When items remain at the closing parenthesis, the record ends and the walk goes back to the
    // last inner group with its repeat count, or to the start if there is none: (I1,2(I2)) with
    // six items gives "1 2 3", " 4 5" and " 6". When the items run out, literals still come out up
    // to the next descriptor that needs an item. A repeat count of 0 acts as 1. The unclosed
    // (2X,A5,4X,F5.2 succeeds with one item because the walk stops at F5.2, before the missing
    // parenthesis.
    expect_cases({
        {"(I3,1X,I3)", {i(1), i(2), i(3), i(4), i(5)}, "  1   2\r\n  3   4\r\n  5\r\n"},
        {"(I3,(2X,I2))", {i(1), i(2), i(3), i(4), i(5)}, "  1   2\r\n   3\r\n   4\r\n   5\r\n"},
        {"(I1,2(I2))", {i(1), i(2), i(3), i(4), i(5), i(6)}, "1 2 3\r\n 4 5\r\n 6\r\n"},
        {"(2(I3,'y'),'x')", {i(1)}, "  1y\r\n"},
        {"(2(I3,'y'),'x')", {i(1), i(2)}, "  1y  2yx\r\n"},
        {"(3I3,'x')", {i(1)}, "  1\r\n"},
        {"(3I3,'x')", {i(1), i(2), i(3)}, "  1  2  3x\r\n"},
        {"(0I2,I3)", {i(1), i(2)}, " 1  2\r\n"},
        {"(0(I1,'g'),I2)", {i(1), i(2)}, "1g 2\r\n"},
        {"('a',I3,'b')", {i(1)}, "a  1b\r\n"},
        {"('a',I3,:,'b')", {i(1)}, "a  1\r\n"},
        {"('a',I3,'b',I3,'c')", {i(1)}, "a  1b\r\n"},
        {"(I1,:,'x')", {i(1), i(2)}, "1x\r\n2\r\n"},
        {"()", {}, "\r\n"},
        {"('ab')", {}, "ab\r\n"},
        {"('')", {}, "\r\n"},
        {"(0H)", {}, "\r\n"},
        {"(1X,'')", {}, " \r\n"},
        {"(3X)", {}, "\r\n"},
        {"(I1,/,I1)", {i(1), i(2)}, "1\r\n2\r\n"},
        {"(I1,3/,I1)", {i(1), i(2)}, "1\r\n\r\n\r\n2\r\n"},
        {"(I1,0/,I1)", {i(1), i(2)}, "1\r\n2\r\n"},
        {"(I1,2X,/,2X,I1)", {i(1), i(2)}, "1\r\n  2\r\n"},
        {"(I1,'x',/)", {i(1)}, "1x\r\n\r\n"},
        {"(A15) extra text", {t("abc")}, "            abc\r\n"},
        {"(2X,A5,4X,F5.2", {t("abc")}, "    abc\r\n"},
    });
}

TEST(FormatWrite, NoRecordEndAtTheStatementEnd)
{
    expect_cases({
        {"('a',$)", {}, "a"},
        {"('a',\\)", {}, "a"},
        {"('a',$,'b')", {}, "ab"},
        {"(I1,$)", {i(7)}, "7"},
        {"(I1,:,$)", {i(7)}, "7\r\n"},
        {"($,I1)", {i(1), i(2)}, "1\r\n2\r\n"},
        {"('ab',3X,$)", {}, "ab"},
    });
}

TEST(FormatWrite, GFollowsTheItemType)
{
    // For an integer G10.3 acts as I10.3, so 5 becomes 005; for a text it acts as A10. An exponent
    // part, as in G6.2D2, has no effect on an integer.
    expect_cases({
        {"(G10.3)", {i(5)}, "       005\r\n"},
        {"(G10.3)", {t("ab")}, "        ab\r\n"},
        {"(G10.3)", {r(1.0f)}, "  1.00    \r\n"},
        {"(3G10.3)", {i(5), r(1.0f), t("ab")}, "       005  1.00            ab\r\n"},
        {"(G6.2D2)", {i(-3)}, "   -03\r\n"},
    });
}

TEST(FormatWrite, ErrorEntriesAreRaisedWhenReached)
{
    // A faulty descriptor counts only when the walk gets to it, so the fields before it are
    // already in the record: (I3,I) writes "  1" and then fails. It needs no item to fail:
    // ('a',/,'b',I) raises 6980 with an empty item list.
    expect_cases({
        {"A15)", {t("abc")}, "", 6981},
        {"A15)", {}, "", 6981},
        {"(A15", {t("abc")}, "            abc", 6988},
        {"(I3,I)", {i(1)}, "  1", 6980},
        {"(F5)", {r(1)}, "", 6987},
        {"(I)", {i(1)}, "", 6980},
        {"(I3.4)", {i(1)}, "", 6990},
        {"(2'ab')", {}, "", 6983},
        {"(T0)", {}, "", 6982},
        {"(F99999999999.1)", {r(1)}, "", 6991},
        {"(,A5)", {t("a")}, "", 6989},
        {"(A15,,I3)", {t("a"), i(1)}, "              a", 6989},
        {"('x',EN3.4)", {r(1)}, "x", 6971},
        {"('x',ES9.2E0)", {r(1)}, "x", 6972},
        {"(I1,H)", {i(1), i(2)}, "1", 6984},
        {"((((((((((((((((((I1))))))))))))))))))", {i(1)}, "", 6986},
        // Everything before the error takes effect first.
        {"('a',/,'b',I)", {}, "a\r\nb", 6980},
    });
}

// The statements of one io_state keep the formats they compiled: a text met again,
// also after other texts took its place, writes and fails as it did the first time.
TEST(FormatWrite, KeptFormatsActAsCompiledAnew)
{
    // The cases mix formats that succeed with formats that fail halfway, since both must repeat
    // exactly. (I3 is also the start of (I3,1X,I3) just before it, so a lookup that compared only
    // the shorter length would pick the wrong format.
    const std::vector<write_case> cases = {
        {"(I3,'x',I)", {i(1), i(2)}, "  1x", 6980},
        {"(2X,A5,4X,F5.2)", {t15("fix"), r(43.0f)}, "  fix      43.00\r\n"},
        {"(A15", {t("abc")}, "            abc", 6988},
        {"(I3,1X,I3)", {i(1), i(2), i(3)}, "  1   2\r\n  3\r\n"},
        {"(I3", {i(7)}, "  7", 6988}, // a prefix of a text kept before
        {"(F5.1,F5.1)", {r(1.0f), i(2)}, "  1.0", 6207},
    };
    support::memory_console console("");
    recio::io_state& io = console.io;
    recio::memory_sink file;
    recio::connect_unit(io.units, recio::make_file_record(4, &file, "results.txt", true));
    // The first round meets each text for the first time; the later two meet it after all the
    // others have been through the same io_state.
    for (int round = 0; round < 3; ++round) {
        for (const write_case& c : cases) {
            // The text from a buffer of its own each time: kept by its characters.
            std::string text(c.format);
            // The sink is shared by all statements and keeps growing, so only what lies beyond
            // this size belongs to the current one.
            std::size_t before = file.bytes.size();
            int error = write_statement(io, text, c.items);
            // Closing brings out the unfinished record of a failed statement before it is
            // compared. It also keeps that record from running into the next case, which gets a
            // newly connected unit on the same sink.
            recio::close_unit(io, 4);
            EXPECT_EQ((outcome{file.bytes.substr(before), error}),
                      (outcome{std::string(c.bytes), c.error}))
                << "round " << round << ", format text: " << c.format;
            // The io_state stays the same while the unit is replaced, which is what lets kept
            // formats live on from case to case.
            recio::connect_unit(io.units, recio::make_file_record(4, &file, "results.txt", true));
        }
    }
}

TEST(FormatWrite, TypeMismatches)
{
    // The number follows the type of the item and not the descriptor: 6205 for a text, 6206 for a
    // real, 6207 for an integer. So (I3) fails with 6206 on a real and with 6205 on a text.
    expect_cases({
        {"(F5.1)", {i(1)}, "", 6207},
        {"(I3)", {r(1)}, "", 6206},
        {"(I3)", {t("a")}, "", 6205},
        {"(F5.1)", {t("a")}, "", 6205},
        {"(L2)", {r(1)}, "", 6206},
        {"(L2)", {i(1)}, "", 6207},
        {"(Q)", {r(1)}, "", 6206},
        {"('ab',I3)", {r(1)}, "ab", 6206},
        {"(I3,F5.1)", {i(1), i(2)}, "  1", 6207},
        {"(2F4.1,I2)", {r(1), r(2), r(3)}, " 1.0 2.0", 6206},
        // Reversion with nothing to go back to fails the item instead of looping.
        {"('a')", {i(1)}, "a", 6207},
        {"(I1,('a'))", {i(1), t("x")}, "1a", 6205},
        {"(I1,(X))", {i(1), r(2)}, "1\r\n", 6206},
        {"(I1,(2X,/))", {i(1), i(2)}, "1\r\n\r\n\r\n", 6207},
    });
}

// ---- Positions -----------------------------------------------------------------

TEST(FormatWrite, PositionMoves)
{
    // A move only sets the position; blanks appear once something is written further right, and
    // even the empty literal '' counts as that. So ('ab',5X) ends at "ab" while ('ab',5X,'') has
    // five blanks more. Moving left keeps what is already there, and the record ends at its
    // furthest written column: ('abcdef',T3,'X') gives "abXdef". A field's own leading blanks do
    // overwrite, so TL5 followed by I2 of 7 turns "bc" into " 7". TL past the start stops at
    // column 1.
    expect_cases({
        {"(I3,5X)", {i(1)}, "  1\r\n"},
        {"('ab',5X)", {}, "ab\r\n"},
        {"('ab',5X,'')", {}, "ab     \r\n"},
        {"('ab',TR3,'X')", {}, "ab   X\r\n"},
        {"('ab',0X,'X')", {}, "abX\r\n"},
        {"(T5,'ab',T2,'cd')", {}, " cd ab\r\n"},
        {"('abcdef',TL3,'X')", {}, "abcXef\r\n"},
        {"('ab',TL5,'X')", {}, "Xb\r\n"},
        {"('abcdef',TL4,TR1,'X')", {}, "abcXef\r\n"},
        {"('abcdef',T3,'X')", {}, "abXdef\r\n"},
        {"('abcdef',T3,'X',2X)", {}, "abXdef\r\n"},
        {"('abcdef',T2,'X',T10,'Y')", {}, "aXcdef   Y\r\n"},
        {"('abc',T6,'X')", {}, "abc  X\r\n"},
        {"('ab',3X,T4,'c')", {}, "ab c\r\n"},
        {"(T3,'a',T1,'b')", {}, "b a\r\n"},
        {"('abc',TL1,'XYZ')", {}, "abXYZ\r\n"},
        {"('abcdef',TL5,I2)", {i(7)}, "a 7def\r\n"},
        {"('abcdef',T2,'X',/,'gh')", {}, "aXcdef\r\ngh\r\n"},
        {"('abcdef',T2,'X',$)", {}, "aXcdef"},
    });
}

// A record longer than the buffer: moving back stops at what was written out.
TEST(FormatWrite, MovesBackStopAtColumnsAlreadyWrittenOut)
{
    // TL1030 asks for the first column, but the first 1024 characters have left the buffer by
    // then, so X lands at index 1024, the first of the six still held, and the other five stay.
    std::string expected(1030, 'a');
    expected[1024] = 'X';
    outcome result = write("(1030A1,TL1030,'X')", std::vector<value>(1030, t("a")));
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.bytes, expected + "\r\n");
}

TEST(FormatWrite, PlusSigns)
{
    // The plus sign takes a column like a minus: 10 in I2 overflows to ** under SP. It is also
    // shown for zero and for a negative value that rounds to zero, as -0.001 in F5.2 gives "
    // +.00". I3.0 of zero stays entirely blank, and S and SS both switch the sign off again.
    expect_cases({
        {"(SP,I3,F5.1)", {i(13), r(30.0f)}, "+13+30.0\r\n"},
        {"(SP,F5.2)", {r(0.0f)}, " +.00\r\n"},
        {"(SP,F5.2)", {r(-0.001f)}, " +.00\r\n"},
        {"(SP,I3)", {i(0)}, " +0\r\n"},
        {"(SP,I3.0)", {i(0)}, "   \r\n"},
        {"(SP,I3,SS,I3,SP,I3,S,I3)", {i(1), i(2), i(3), i(4)}, " +1  2 +3  4\r\n"},
        {"(SP,E10.3)", {r(1.0f)}, " +.100E+01\r\n"},
        {"(SP,F4.1)", {r(-0.5f)}, " -.5\r\n"},
        {"(SP,F5.1)", {positive_infinity}, "1#INF\r\n"},
        {"(SP,I2)", {i(10)}, "**\r\n"},
    });
}

// ---- Descriptor families -------------------------------------------------------

TEST(FormatWrite, IEditing)
{
    // The sign counts towards the width, so -99 fits I3 and -100 does not. The magnitude of
    // INT_MIN does not fit a 32-bit signed integer, so an editor that simply negated the value
    // would go wrong on it.
    expect_fields("(I3)", {{i(13), " 13"},
                           {i(0), "  0"},
                           {i(-5), " -5"},
                           {i(-99), "-99"},
                           {i(999), "999"},
                           {i(1000), "***"},
                           {i(-100), "***"},
                           {i(INT_MIN), "***"}});
    // The second number is a minimum of digits, padded with zeros behind the sign: -7 in I5.3 is "
    // -007". With a minimum of 0, a zero value leaves the field blank.
    expect_fields("(I5.3)", {{i(7), "  007"}, {i(-7), " -007"}, {i(1234), " 1234"}});
    expect_fields("(I3.0)", {{i(0), "   "}, {i(5), "  5"}});
    expect_fields("(I11)", {{i(INT_MIN), "-2147483648"}, {i(INT_MAX), " 2147483647"}});
    expect_fields("(I12.11)", {{i(INT_MIN), "-02147483648"}});
    // A width of zero gives an empty field, not asterisks and not a field as wide as the number.
    expect_fields("(I0)", {{i(0), ""}, {i(5), ""}});
}

TEST(FormatWrite, FRoundsHalfUpOnTheDigitString)
{
    // Half up applies to the stored value and not to the decimal in the source. 0.25 is exact, a
    // true tie, and gives .3. The nearest float to 0.35 lies just below it and gives .3, while the
    // one for 0.15 lies just above and gives .2. A result of zero loses its minus sign, and the
    // zero before the point is left out.
    expect_fields("(F5.1)", {{r(0.25f), "   .3"},
                             {r(2.45f), "  2.5"},
                             {r(0.35f), "   .3"},
                             {r(0.15f), "   .2"},
                             {r(0.45f), "   .4"},
                             {r(9.25f), "  9.3"},
                             {r(40.25f), " 40.3"},
                             {r(123.45f), "123.4"},
                             {r(-0.25f), "  -.3"},
                             {r(0.05f), "   .1"},
                             {r(-0.05f), "  -.1"},
                             {r(999.95f), "*****"},
                             {r(9999.5f), "*****"},
                             {r(-9.99f), "-10.0"},
                             {r(0.0f), "   .0"},
                             {r(-0.0f), "   .0"},
                             {r(0.04f), "   .0"},
                             {r(-0.04f), "   .0"}});
    expect_fields("(F5.2)", {{r(0.125f), "  .13"},
                             {r(1.005f), " 1.00"},
                             {r(0.996f), " 1.00"},
                             {r(0.0996f), "  .10"},
                             {r(0.0096f), "  .01"},
                             {r(0.5f), "  .50"},
                             {r(0.0f), "  .00"},
                             {r(-0.0f), "  .00"},
                             {r(-0.456f), " -.46"},
                             {r(-0.004f), "  .00"}});
    // With no decimals the zero before the point has to stay, or the field would hold no digit at
    // all. Ties go up in magnitude, not to even: 2.5 gives 3. and -2.5 gives -3.
    expect_fields("(F4.0)", {{r(0.4f), "  0."},
                             {r(0.5f), "  1."},
                             {r(1.5f), "  2."},
                             {r(2.5f), "  3."},
                             {r(-2.5f), " -3."},
                             {r(-0.4f), "  0."},
                             {r(172.0f), "172."},
                             {r(1000.0f), "****"},
                             {r(0.0f), "  0."},
                             {r(-0.0f), "  0."},
                             {r(1.0e-30f), "  0."}});
    expect_fields("(F4.1)", {{r(0.04f), "  .0"}, {r(-0.04f), "  .0"}, {r(99.99f), "****"}});
}

// Fw.d of a stored value, worked out with integers: the value m * 2^e times 10^d,
// rounded half up, shown without a leading zero and without the sign of a zero.
std::string exact_f(float number, int d)
{
    // Works on the bits so that no floating-point rounding enters the reference. For 0.25 and d =
    // 1, m is 2^23 and e is -25, so n / 2^25 is 2.5; q is 2, twice the rest equals 2^25, the tie
    // rounds up to 3 and the text is ".3".
    auto bits = std::bit_cast<std::uint32_t>(number);
    int biased = static_cast<int>((bits >> 23) & 0xFF);
    std::uint64_t m = bits & 0x7FFFFF;
    // The exponent of a subnormal, which has no hidden bit. A normal number gets the bit added and
    // its own exponent below.
    int e = -149;
    if (biased != 0) {
        m |= 0x800000;
        e = biased - 150;
    }
    std::uint64_t scale = 1;
    for (int i = 0; i < d; ++i)
        scale *= 10;
    // m is below 2^24 and the largest scale tested, 10^6, is below 2^20. A larger d would need
    // this bound and the shifts below worked out again.
    std::uint64_t n = m * scale; // below 2^44 for the fields tested
    std::uint64_t rounded = 0;
    if (e >= 0) {
        rounded = n << e;
    } else if (-e < 62) {
        std::uint64_t q = n >> -e;
        std::uint64_t rest = n - (q << -e);
        rounded = q + (2 * rest >= (std::uint64_t{1} << -e) ? 1 : 0);
    }
    std::uint64_t whole = rounded / scale;
    std::uint64_t fraction = rounded % scale;
    // The sign depends on the rounded number: -0.04 with one decimal becomes ".0", not "-.0".
    std::string text = (bits >> 31) != 0 && rounded != 0 ? "-" : "";
    if (whole != 0 || d == 0)
        text += std::to_string(whole);
    text += '.';
    std::string digits = std::to_string(fraction);
    // Puts back the zeros that to_string drops at the front of the fraction: 1.05 with d = 2 has
    // the fraction 5, which must read "05". With d = 0 the fraction is always 0 and nothing
    // follows the point.
    if (d > 0)
        text += std::string(static_cast<std::size_t>(d) - digits.size(), '0') + digits;
    return text;
}

// Every F field of at most 7 significant digits is the stored value rounded half up.
TEST(FormatWrite, FAgreesWithExactRounding)
{
    struct family {
        int d;
        // For d = 2 the limit 1e5 allows five digits before the point, seven in all. Beyond that
        // the formatter fills up with zeros, which exact_f does not model, so a higher limit would
        // report false failures.
        float limit; // |value| below it keeps the field within 7 significant digits
    };
    // A fixed seed gives the same values on every run, so a failure can be repeated. The
    // arithmetic is unsigned and wraps around at 2^32 by definition.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (family f :
         {family{0, 1e7f}, family{1, 1e6f}, family{2, 1e5f}, family{4, 1e3f}, family{6, 10.0f}}) {
        std::vector<value> items;
        std::string expected;
        while (items.size() < 4000) {
            auto number = std::bit_cast<float>(next());
            // Written as a negated comparison so that NaN patterns are dropped too: every ordered
            // comparison with a NaN is false.
            if (!(std::abs(number) < f.limit))
                continue;
            if (items.size() % 4 == 0) // a tie of the field's last digit, or next to one
                number = std::nextafter(
                    std::round(number * std::pow(10.0f, static_cast<float>(f.d) + 1)) /
                        std::pow(10.0f, static_cast<float>(f.d) + 1),
                    items.size() % 8 == 0 ? 0.0f : 1e9f);
            items.push_back(r(number));
            std::string field = exact_f(number, f.d);
            // Each record is 20 columns and CR LF, 22 bytes, which the loop below relies on to
            // find the record of an item. The format has one descriptor, so every item makes a
            // record of its own.
            expected += std::string(20 - field.size(), ' ') + field + "\r\n";
        }
        std::string format = "(F20." + std::to_string(f.d) + ")";
        outcome result = write(format, items);
        EXPECT_EQ(result.error, 0);
        // Compare record by record, so that a failure names the value.
        std::size_t at = 0;
        int shown = 0;
        for (const value& item : items) {
            std::string want = expected.substr(at, 22);
            std::string got = result.bytes.substr(at, 22);
            at += 22;
            // shown is counted only on a mismatch, because && stops before it otherwise. Each
            // family reports at most five, so that one broken rule does not flood the log with
            // thousands of lines.
            if (got != want && shown++ < 5)
                ADD_FAILURE() << format << " of " << std::hexfloat << item.real4 << ": got \""
                              << got.substr(0, 20) << "\", want \"" << want.substr(0, 20) << "\"";
        }
    }
}

TEST(FormatWrite, FShowsSevenSignificantDigitsAtMost)
{
    // After seven significant digits come zeros: a third in F15.10 is .3333333000, and 123456.789
    // in F12.4 is 123456.8000. Zeros right after the point do not count, so .01234568 still shows
    // seven.
    expect_fields("(F15.10)", {{r(1.0f / 3.0f), "    .3333333000"}});
    expect_fields("(F12.4)", {{r(123456.789f), " 123456.8000"}});
    expect_fields("(F10.3)", {{r(1.0e-30f), "      .000"}});
    expect_fields("(F12.0)", {{r(123456789.0f), "  123456800."}});
    expect_fields("(F10.8)", {{r(0.012345678f), " .01234568"}});
    expect_fields("(F45.0)", {{r(3.4028235e38f), "     3402823" + std::string(32, '0') + "."}});
    // A field the edit area cannot hold is asterisks.
    expect_fields("(F530.520)", {{r(1.0f), std::string(530, '*')}});
}

TEST(FormatWrite, FFieldsJustFittingOrNotAfterBlanksOwed)
{
    // Widths on the edge: "99.9" fills F4.1 while "-99.9" needs a fifth column. The X moves in
    // front check that the blanks owed by a move and those inside the field add up: 17X and F17.1
    // of -2.5 make 30 blanks and four characters. F0.1 writes nothing at all.
    expect_cases({
        {"(F4.1)", {r(99.94f)}, "99.9\r\n"},
        {"(F4.1)", {r(-9.94f)}, "-9.9\r\n"},
        {"(F4.1)", {r(-99.9f)}, "****\r\n"},
        {"(F16.4)", {r(-123.4567f)}, "       -123.4567\r\n"},
        {"(F17.4)", {r(-123.4567f)}, "        -123.4567\r\n"},
        {"(F0.1)", {r(1.0f)}, "\r\n"},
        {"(16X,F16.1,'|')", {r(2.5f)}, "                             2.5|\r\n"},
        {"(17X,F17.1,'|')", {r(-2.5f)}, "                              -2.5|\r\n"},
        {"(3X,F2.0,'|',2X,F1.0)", {r(7.0f), r(0.2f)}, "   7.|  *\r\n"},
    });
}

TEST(FormatWrite, FWithAScaleFactor)
{
    // For F the scale factor multiplies the value shown: 1P turns 1.5 into 15.00 and -1P into
    // .150.
    expect_fields("(1P,F8.2)", {{r(1.5f), "   15.00"}});
    expect_fields("(-1P,F8.3)", {{r(1.5f), "    .150"}});
    expect_fields("(2PF8.2)", {{r(0.0f), "     .00"}});
    // A scale factor stays in force for the descriptors after it until another one replaces it, so
    // 0P is needed to get 1.5 again.
    expect_cases({{"(2P,F6.1,0P,F6.1)", {r(1.5f), r(1.5f)}, " 150.0   1.5\r\n"}});
}

TEST(FormatWrite, ExponentForms)
{
    // The digits start right after the point and the exponent makes up for it. Rounding can carry
    // into the exponent: 9.9996 becomes .100E+02 and not 1.000E+01.
    expect_fields("(E10.3)", {{r(1.0f), "  .100E+01"},
                              {r(-1234.5f), " -.123E+04"},
                              {r(0.0f), "  .000E+00"},
                              {r(9.9996f), "  .100E+02"},
                              {r(1.0e-5f), "  .100E-04"},
                              {r(1.0e30f), "  .100E+31"},
                              {r(-1.0e30f), " -.100E+31"}});
    expect_fields("(E8.3)", {{r(1.0f), ".100E+01"}, {r(-1.0f), "********"}});
    // With a positive scale factor k, k digits stand before the point, d - k + 1 after it, and the
    // exponent drops by k. So 2P,E12.4 of 1.5 is 15.000E-01.
    expect_fields("(1PE10.3)", {{r(1.0f), " 1.000E+00"}, {r(0.0f), " 0.000E+00"}});
    expect_fields("(2P,E12.4)", {{r(1.5f), "  15.000E-01"}});
    // A negative scale factor puts zeros after the point and leaves d + k digits: here one zero
    // and three digits, with the exponent raised by one.
    expect_fields("(-1P,E12.4)", {{r(1.5f), "   .0150E+02"}});
    // With k > d + 1 all d + 1 significant digits stand before the point, then zeros.
    expect_fields("(5PE11.1E3)", {{r(28.5f), "29000.E-003"}, {r(-28.5f), "***********"}});
    expect_fields("(3PE9.1)", {{r(-28.5f), "-290.E-01"}, {r(0.0f), " 000.E+00"}});
    // 9.96 to two digits carries to 10, so the exponent before scaling is 2 and the one shown is 2
    // - 4 = -2.
    expect_fields("(4PE9.1)", {{r(9.96f), "1000.E-02"}});
    // d + 1 would be 8 digits, but the limit of seven significant digits holds here too: 1234568
    // and then zeros up to the tenth place.
    expect_fields("(10PE15.7)", {{r(1234.5678f), "1234568000.E-06"}});
    expect_fields("(5PE11.1E1)", {{r(28.5f), "  29000.E-3"}, {r(1.0e20f), "***********"}});
    expect_fields("(4PD10.1)", {{r(28.5f), " 2900.D-02"}});
    expect_fields("(2PE7.0)", {{r(1.5f), "20.E-01"}});
    // Without a significant digit (d + k <= 0) the field is asterisks.
    expect_fields("(-2PE10.2)", {{r(1.0f), "**********"}});
    expect_fields("(D10.3)", {{r(1.0f), "  .100D+01"}});
    expect_fields("(E10.3D3)", {{r(1.0f), " .100D+001"}});
    expect_fields("(E12.4E3)", {{r(1.0e-20f), "  .1000E-019"}});
    expect_fields("(E10.3E1)", {{r(1.0f), "   .100E+1"}, {r(1.0e10f), "**********"}});
    // With e = 2 an exponent beyond 99 loses its letter.
    expect_fields("(-62P,E80.63)",
                  {{r(1.0e38f), std::string(12, ' ') + "." + std::string(62, '0') + "1+101"}});
    // 1.0e38 is .1E+39, and the scale factor of -62 raises the exponent to 101. With room for
    // three exponent digits the letter stays, at the cost of one leading blank.
    expect_fields("(-62P,E80.63E3)",
                  {{r(1.0e38f), std::string(11, ' ') + "." + std::string(62, '0') + "1E+101"}});
}

TEST(FormatWrite, GChoosesFOrE)
{
    // The F form serves zero and values from 0.1 up to 10^d, here 1000, with d significant digits.
    // It leaves four blanks where the exponent would stand, so that numbers line up in both forms:
    // 123 keeps the F form, 1234 and 0.05 take the E form.
    expect_fields("(G10.3)", {{r(1.0f), "  1.00    "},
                              {r(123.0f), "  123.    "},
                              {r(0.5f), "  .500    "},
                              {r(0.0f), "  .000    "},
                              {r(0.05f), "  .500E-01"},
                              {r(1234.0f), "  .123E+04"},
                              {r(-1.0f), " -1.00    "}});
    // Three exponent digits make the blank tail five columns, the width of E+000.
    expect_fields("(G10.3E3)", {{r(1.0f), " 1.00     "}});
    expect_fields("(G10.3D3)", {{r(1.0e10f), " .100D+011"}});
    // The four blanks leave one column for "1.00", so the whole field turns to asterisks, the
    // blank part included.
    expect_fields("(G5.3)", {{r(1.0f), "*****"}});
    // Were the scale factor applied to the F form as well, 1.0 would read 10.00.
    expect_fields("(1P,G11.3)", {{r(1.0f), "   1.00    "}, {r(1.0e10f), "  1.000E+10"}});
    // The E form takes the scale factor, also beyond d + 1; the F form ignores it.
    expect_fields("(5PG11.1E3)", {{r(28.5f), "29000.E-003"}, {r(0.5f), "    .5     "}});
    expect_fields("(4PG10.1D2)", {{r(28.5f), " 2900.D-02"}});
}

TEST(FormatWrite, EngineeringAndScientific)
{
    // ES keeps one digit before the point, which is not zero unless the value is. 1234.5 is an
    // exact tie at the third decimal and rounds up to 1.235.
    expect_fields("(ES10.3)",
                  {{r(1234.5f), " 1.235E+03"}, {r(0.0f), " 0.000E+00"}, {r(-0.5f), "-5.000E-01"}});
    // EN keeps the exponent a multiple of three, with one to three digits before the point, so 0.5
    // has to become 500.000E-03.
    expect_fields("(EN12.3)", {{r(1234.5f), "   1.235E+03"},
                               {r(12345.0f), "  12.345E+03"},
                               {r(123456.0f), " 123.456E+03"},
                               {r(0.5f), " 500.000E-03"},
                               {r(0.0f), "   0.000E+00"}});
    // Rounding to one decimal gives 1000.0, four digits before the point, so the exponent has to
    // move on by three after the rounding.
    expect_fields("(EN10.1)", {{r(999.96f), "   1.0E+03"}});
    expect_fields("(ES12.3E3)", {{r(1.0e-20f), "  1.000E-020"}});
}

TEST(FormatWrite, SpecialValuesFillTheirFieldExactly)
{
    // The text is cut at the field width and does not turn to asterisks: 1#QNAN loses its last
    // letter in five columns. Negative infinity shows no sign, and the number of decimals makes no
    // difference.
    for (std::string_view format : {"(F5.1)", "(F5.2)"})
        expect_fields(format, {{positive_infinity, "1#INF"},
                               {negative_infinity, "1#INF"},
                               {indefinite, "1#IND"},
                               {quiet_nan, "1#QNA"},
                               {signalling_nan, "1#SNA"}});
    for (std::string_view format : {"(F4.1)", "(F4.0)"})
        expect_fields(format,
                      {{positive_infinity, "1#IN"}, {indefinite, "1#IN"}, {quiet_nan, "1#QN"}});
    // Beyond the length of the text the rest of the field is filled with points, to the right.
    expect_fields("(F8.2)", {{positive_infinity, "1#INF..."},
                             {indefinite, "1#IND..."},
                             {quiet_nan, "1#QNAN.."},
                             {signalling_nan, "1#SNAN.."}});
    expect_fields("(E12.3)", {{negative_infinity, "1#INF......."}});
    expect_fields("(G3.1)", {{quiet_nan, "1#Q"}});
    expect_fields("(EN9.2)", {{indefinite, "1#IND...."}});
}

TEST(FormatWrite, AEditing)
{
    // A text longer than the field gives its first characters, while a shorter one is set to the
    // right. The blanks that fill up a 15-character text belong to it, so "fix" from t15 appears
    // at the left.
    expect_fields("(A5)", {{t15("fix"), "fix  "},
                           {t15("ns"), "ns   "},
                           {t("ab"), "   ab"},
                           {t("abcde"), "abcde"},
                           {t(""), "     "}});
    expect_fields("(A)", {{t15("fix"), "fix            "}, {t("a'b\"c"), "a'b\"c"}, {t(""), ""}});
    // A width of 0 is treated like no width, unlike I0 and F0.1, which write nothing.
    expect_fields("(A0)", {{t("xyz"), "xyz"}});
    // Not a text: the item's storage bytes in memory order.
    expect_fields("(A)", {{i(0x44434241), "ABCD"}});
    expect_fields("(A6)", {{i(0x44434241), "  ABCD"}});
    expect_fields("(A2)", {{r(std::bit_cast<float>(0x44434241u)), "AB"}});
}

TEST(FormatWrite, ZOAndBShowTheBits)
{
    // Without a width the field is as long as its digits, with no leading zeros but at least one
    // digit. A number shows its value, whereas a text shows its bytes in reading order: "AB" is
    // 4142.
    expect_fields("(Z)", {{i(255), "FF"},
                          {i(0), "0"},
                          {i(-1), "FFFFFFFF"},
                          {r(1.0f), "3F800000"},
                          {t("AB"), "4142"}});
    expect_fields("(Z8)", {{i(255), "      FF"}, {i(0), "       0"}});
    expect_fields("(Z8.4)", {{i(255), "    00FF"}});
    expect_fields("(Z4)", {{i(-1), "****"}});
    // Octal takes 32 bits in groups of three from the right. The two bits left at the top give the
    // leading 3 of the 11 digits for -1.
    expect_fields("(O)", {{i(8), "10"}, {i(-1), "37777777777"}});
    expect_fields("(O5.4)", {{i(8), " 0010"}});
    expect_fields("(B)", {{i(5), "101"}, {t("A"), "1000001"}});
    expect_fields("(B8.8)", {{i(5), "00000101"}});
    expect_fields("(B3)", {{i(8), "***"}});
}

} // namespace
