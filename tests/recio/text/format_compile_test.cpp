// compile_format: format texts and the entries they compile to.
#include "recio/text/format.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using recio::entry_kind;
using recio::shared_sub_kind;

// An entry whose repeat equals no_repeat gets no prefix. Zero is a count like the others, so 0/
// comes out as "0/", not as "/".
std::string count(int repeat) { return repeat == recio::no_repeat ? "" : std::to_string(repeat); }

// d is written even where the format text gave none, so the defaults that compile_format fills in
// are checked too: I5 must come out as I5.1, Z8 as Z8.0.
std::string wd(const recio::format_entry& entry)
{
    return std::to_string(entry.w) + "." + std::to_string(entry.d);
}

std::string wde(const recio::format_entry& entry)
{
    return wd(entry) + "E" + std::to_string(entry.e);
}

// Descriptors of kind shared_form are told apart by sub_kind alone. E10.3E3 is of kind e and goes
// through wde, while E10.3D3 comes here and keeps its D. The "?" at the end matches no expected
// text, so a sub kind without a token makes its case fail.
std::string shared_text(const recio::format_entry& entry)
{
    switch (entry.sub_kind) {
    case shared_sub_kind::es:
        return "ES" + wde(entry);
    case shared_sub_kind::en:
        return "EN" + wde(entry);
    case shared_sub_kind::b:
        return "B" + wd(entry);
    case shared_sub_kind::o:
        return "O" + wd(entry);
    case shared_sub_kind::q:
        return "Q";
    case shared_sub_kind::e_with_d:
        return "E" + wd(entry) + "D" + std::to_string(entry.e);
    case shared_sub_kind::g_with_d:
        return "G" + wd(entry) + "D" + std::to_string(entry.e);
    case shared_sub_kind::none:
        break;
    }
    return "?";
}

// One entry as a short token: repeat count first, then the descriptor and its fields.
std::string entry_text(const recio::compiled_format& format, const recio::format_entry& entry)
{
    // For a literal, a scale factor and the end entry, repeat holds something other than a repeat
    // count, so those cases read the field themselves and leave r unused.
    std::string r = count(entry.repeat);
    switch (entry.kind) {
    // Here repeat is the number of characters and text_offset is where they start in format.text,
    // which all literals of a format share. The length has to come from the entry, as nothing in
    // the shared text separates one literal from the next: "xyz" and "other literal" are stored as
    // "xyzother literal".
    case entry_kind::literal:
        return "'" + std::string(format.text.data() + entry.text_offset, entry.repeat) + "'";
    // The scale factor is stored in repeat and may be zero or negative, as in P-1. It is printed
    // directly, since count() would drop a factor that happened to equal no_repeat.
    case entry_kind::scale_factor:
        return "P" + std::to_string(entry.repeat);
    case entry_kind::a:
        return r + "A" + std::to_string(entry.w) + "." + std::to_string(entry.d);
    case entry_kind::l:
        return r + "L" + std::to_string(entry.w);
    case entry_kind::i:
        return r + "I" + wd(entry);
    case entry_kind::d:
        return r + "D" + wde(entry);
    case entry_kind::e:
        return r + "E" + wde(entry);
    case entry_kind::f:
        return r + "F" + wde(entry);
    case entry_kind::g:
        return r + "G" + wde(entry);
    case entry_kind::z:
        return r + "Z" + wd(entry);
    case entry_kind::group_start:
        return r + "(";
    case entry_kind::shared_form:
        return r + shared_text(entry);
    case entry_kind::record_end:
        return r + "/";
    case entry_kind::colon:
        return ":";
    case entry_kind::plus_on:
        return "SP";
    case entry_kind::plus_off:
        return "SS";
    case entry_kind::blanks_ignored:
        return "BN";
    case entry_kind::blanks_zero:
        return "BZ";
    case entry_kind::no_record_end:
        return "$";
    case entry_kind::group_end:
        return ")";
    // The three tab kinds keep their column or distance in w. nX compiles to the same entry as
    // TRn, so both print as TR.
    case entry_kind::tab_to:
        return "T" + std::to_string(entry.w);
    case entry_kind::tab_left:
        return "TL" + std::to_string(entry.w);
    case entry_kind::tab_right:
        return "TR" + std::to_string(entry.w);
    // repeat is how many entries to step back from the end entry when the format is used again,
    // and 0 means there is nowhere to go back to. In "I3.1 ( TR2 I2.1 ) end4" the end entry has
    // index 5, and 5 - 4 = 1 is the group start.
    case entry_kind::end:
        return "end" + std::to_string(entry.repeat);
    case entry_kind::error:
        return "F" + std::to_string(entry.error_number);
    }
    return "?";
}

// Starts from a fresh compiled_format each time, so no case can see entries or text left by the
// one before. An error shows as the last token, after the entries compiled before it.
std::string compiled(std::string_view text)
{
    recio::compiled_format format;
    recio::compile_format(text, format);
    std::string result;
    for (const auto& entry : format.entries) {
        if (!result.empty())
            result += ' ';
        result += entry_text(format, entry);
    }
    return result;
}

struct compile_case {
    std::string_view text;
    std::string_view entries;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports every differing format text
// of the list.
void expect_cases(std::initializer_list<compile_case> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(compiled(c.text), c.entries) << "format text: " << c.text;
}

TEST(FormatCompile, ProgramFormatTexts)
{
    expect_cases({
        {"(A15)", "A15.1 end1"},
        {"(1X,'Tracking',1X,'latitude',1X,'day no.',2X,'hour',2X,'slope',2X,'Azimuth',2X,"
         "'Theta',1X,' day length(hours)',1X,'Zenith angle',2X,' Rb ')",
         "TR1 'Tracking' TR1 'latitude' TR1 'day no.' TR2 'hour' TR2 'slope' TR2 'Azimuth' "
         "TR2 'Theta' TR1 ' day length(hours)' TR1 'Zenith angle' TR2 ' Rb ' end20"},
        {"(2X,A5,4X,F5.2,4X,F4.0,4X,F4.1,2X,F5.1,3X,F5.1,3X,F5.1,5X,I3,14X,F5.1,6X,F5.2)",
         "TR2 A5.1 TR4 F5.2E2 TR4 F4.0E2 TR4 F4.1E2 TR2 F5.1E2 TR3 F5.1E2 TR3 F5.1E2 TR5 "
         "I3.1 TR14 F5.1E2 TR6 F5.2E2 end20"},
    });
}

// Pins the defaults and the spellings that share an entry: X without a count moves one column, S
// gives the same entry as SS, and a backslash the same as $. A counted literal takes its
// characters as they stand, so in 2H''1H" the quotes are plain text and the next descriptor
// follows without a comma.
TEST(FormatCompile, EveryDescriptorForm)
{
    expect_cases({
        {"(X,3X,0X,TR4,T7,TL2)", "TR1 TR3 TR0 TR4 T7 TL2 end6"},
        {"(A,A0,2A3)", "A0.1 A0.1 2A3.1 end3"},
        {"(L2,I5,I5.3,3I2.0)", "L2 I5.1 I5.3 3I2.0 end4"},
        {"(F8.3,D9.2,E10.3,E10.3E4,E10.3D3)", "F8.3E2 D9.2E2 E10.3E2 E10.3E4 E10.3D3 end5"},
        {"(G10.3,G10.3E1,2G10.3D3)", "G10.3E2 G10.3E1 2G10.3D3 end3"},
        {"(EN9.2,2ES9.2E3)", "EN9.2E2 2ES9.2E3 end2"},
        {"(Z,Z8,Z8.4,O,O6,B,2B9.9)", "Z0.1 Z8.0 Z8.4 O0.1 O6.0 B0.1 2B9.9 end7"},
        {"(Q,SP,S,SS,BN,BZ,:,$,\\)", "Q SP SS SS BN BZ : $ $ end9"},
        {"(2P,+3P,-1P,0P)", "P2 P3 P-1 P0 end4"},
        {"(/,3/,0/)", "/ 3/ 0/ end3"},
        {"(3HabcI2,0H)", "'abc' I2.1 '' end3"},
        {"(2H''1H\")", "'''' '\"' end2"},
    });
}

// A doubled quote stands for one character only inside quotes of its own sort; the other sort is
// kept as it is. Quoted literals alone leave end0, but the counted form is something to go back
// to, hence end1 in the last case.
TEST(FormatCompile, LiteralsKeepTheirCharacters)
{
    expect_cases({
        {"('it''s')", "'it's' end0"},
        {"(\"ab\"\"c\")", "'ab\"c' end0"},
        {"('say \"hi\"',\"it's\")", "'say \"hi\"' 'it's' end0"},
        {"('',\"\")", "'' '' end0"},
        {"(' a\tB ')", "' a\tB ' end0"},
        {"(4H a b)", "' a b' end1"},
    });
}

// Blanks are dropped even inside a number, so "1 5X" is 15X. Whatever follows the closing
// parenthesis is ignored, an unmatched quote included. A comma may come right after an inner
// opening parenthesis, but "(,A5)" is error 6989.
TEST(FormatCompile, BlanksCaseAndCommas)
{
    expect_cases({
        {"( I 3 , F 5 . 1 )", "I3.1 F5.1E2 end2"},
        {"(i3,f5.1)", "I3.1 F5.1E2 end2"},
        {"\t (1 5X)", "TR15 end1"},
        {"(I3'x'I3)", "I3.1 'x' I3.1 end3"},
        {"(A5,)", "A5.1 end1"},
        {"((,A5),/,:,$,)", "( A5.1 ) / : $ end6"},
        {"(A15) extra text", "A15.1 end1"},
        {"(A15)'", "A15.1 end1"},
        {"(tl3,t r2,s p,e n9.2e3,b z)", "TL3 TR2 SP EN9.2E3 BZ end5"},
        {"()", "end0"},
    });
}

// The point to return to is the last group opened directly inside the outer parentheses, or else
// the first entry. It is used only if something reversible follows from there on: quoted literals,
// T, SP and a colon do not count, so ('a'),'b' gives end0. An inner group does count, so (('a'))
// gives end5, which is 6 - 5 = 1, the outer of the two groups.
TEST(FormatCompile, ReversionPoint)
{
    expect_cases({
        // No group: back to the first entry, when anything reversible was compiled.
        {"(I3,1X,I3)", "I3.1 TR1 I3.1 end3"},
        {"('a',T3,SP,:,'b')", "'a' T3 SP : 'b' end0"},
        {"('a',1P)", "'a' P1 end2"},
        {"('a',2Hbc)", "'a' 'bc' end2"},
        {"('a',/)", "'a' / end2"},
        {"(Q)", "Q end1"},
        // The last group opened directly inside the outer parentheses.
        {"(I3,(2X,I2))", "I3.1 ( TR2 I2.1 ) end4"},
        {"(I1,2(I2),3(I3),'x')", "I1.1 2( I2.1 ) 3( I3.1 ) 'x' end4"},
        {"(I1,(I2,(I3)),'x')", "I1.1 ( I2.1 ( I3.1 ) ) 'x' end7"},
        {"(I1,('a'),'b')", "I1.1 ( 'a' ) 'b' end0"},
        {"(I1,(('a')))", "I1.1 ( ( 'a' ) ) end5"},
        {"(I1,(T2),I2)", "I1.1 ( T2 ) I2.1 end4"},
    });
}

// Compilation stops at the first error, and its entry takes the place of the end entry. Text that
// runs out inside a descriptor is 6988, as in "(F5.", while a wrong character at the same place
// gives another number. A zero distance is refused for TL and TR, though 0X is accepted.
TEST(FormatCompile, ErrorEntriesStandWhereFound)
{
    expect_cases({
        {"A15)", "F6981"},
        {"", "F6981"},
        {"  ", "F6981"},
        {"(A15", "A15.1 F6988"},
        {"(2X,A5,4X,F5.2", "TR2 A5.1 TR4 F5.2E2 F6988"},
        {"('abc)", "F6988"},
        {"(3Hab)", "F6988"},
        {"(2Hab", "F6988"},
        {"(I3,", "I3.1 F6988"},
        {"(F5.", "F6988"},
        {"(F5)", "F6987"},
        {"(E10,3)", "F6987"},
        {"(I)", "F6980"},
        {"(I3.)", "F6980"},
        {"(L)", "F6980"},
        {"(F.2)", "F6980"},
        {"(E10.3E)", "F6980"},
        {"(G10.3D,I2)", "F6980"},
        {"(T)", "F6980"},
        {"(+P)", "F6980"},
        {"(I3.4)", "F6990"},
        {"(Z3.4)", "F6990"},
        {"(O2.3)", "F6990"},
        {"(B1.2)", "F6990"},
        {"(I3,2'ab')", "I3.1 F6983"},
        {"(3T2)", "F6983"},
        {"(2:)", "F6983"},
        {"(2$)", "F6983"},
        {"(2)", "F6983"},
        {"(2Q)", "F6983"},
        {"(2SP)", "F6983"},
        {"(2BN)", "F6983"},
        {"(2.5)", "F6983"},
        {"(2-1P)", "F6983"},
        {"(T0)", "F6982"},
        {"(TL0)", "F6982"},
        {"(TR 0)", "F6982"},
        {"(-2X)", "F6982"},
        {"(H)", "F6984"},
        {"(P)", "F6984"},
        {"(EN5.6)", "F6971"},
        {"(ES9.2E0)", "F6972"},
        {"(F99999999999.1)", "F6991"},
        {"(2147483648X)", "F6991"},
        {"(I3.99999999999999999999)", "F6991"},
        {"(,A5)", "F6989"},
        {"(A15,,I3)", "A15.1 F6989"},
        {"(.)", "F6989"},
        {"(N)", "F6989"},
        {"(R)", "F6989"},
        {"(K)", "F6989"},
        {"(3,I2)", "F6989"},
        {"(I2#)", "I2.1 F6989"},
        {"('a'\r\n)", "'a' F6989"},
        {"(^)", "F6989"},
    });
    // The largest 32-bit value still compiles, with either sign; one more, 2147483648X, is error
    // 6991 above.
    EXPECT_EQ(compiled("(2147483647X)"), "TR2147483647 end1");
    EXPECT_EQ(compiled("(-2147483647P)"), "P-2147483647 end1");
}

// The outer pair is not counted in groups: nested(1) is "((I1))".
std::string nested(int groups)
{
    return "(" + std::string(groups, '(') + "I1" + std::string(groups, ')') + ")";
}

// Sixteen groups give 16 starts, I1 and 16 ends, so the end entry has index 33 and end33 leads
// back to the very first group. The seventeenth start is refused where it stands, after sixteen
// group entries.
TEST(FormatCompile, SixteenInnerGroupsAndNoMore)
{
    std::string sixteen = compiled(nested(16));
    EXPECT_EQ(sixteen.substr(sixteen.size() - 7), ") end33") << sixteen;
    std::string expected;
    for (int i = 0; i < 16; ++i)
        expected += "( ";
    EXPECT_EQ(compiled(nested(17)), expected + "F6986");
}

// The second format must need no more room than the first, or the vectors could rightly move: both
// make 7 entries, and its literals take 3 + 13 = 16 characters against 3 + 17 = 20. The final
// comparison shows that the old text was dropped and not appended to.
TEST(FormatCompile, VectorsAreReusedAcrossCompilations)
{
    recio::compiled_format format;
    recio::compile_format("(2X,A5,'abc',4X,F5.2,'long literal text')", format);
    const auto* entries = format.entries.data();
    const auto* text = format.text.data();
    recio::compile_format("(2X,A5,'xyz',4X,F5.2,'other literal')", format);
    EXPECT_EQ(format.entries.data(), entries);
    EXPECT_EQ(format.text.data(), text);
    EXPECT_EQ(format.entries.size(), 7u);
    EXPECT_EQ(std::string_view(format.text.data(), format.text.size()), "xyzother literal");
}

} // namespace
