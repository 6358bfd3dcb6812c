// The format cursor: what next_data_descriptor hands over for each item, and what it
// asks of the statement's actions for the descriptors that edit no item, seen through
// actions that only note each request.
#include "recio/text/format.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using recio::entry_kind;
using recio::item_class;

// A type of its own, so that error_of_next catches what fail() threw and nothing else.
struct raised {
    int number;
};

// Notes every request as a short token; fail() throws the number.
class noting_actions final : public recio::format_actions {
public:
    std::string seen;

    void literal(const char* characters, int count) override
    {
        // The characters come with a count, so the string is built from both and needs no
        // terminating zero.
        note("'" + std::string(characters, static_cast<std::size_t>(count)) + "'");
    }
    void tab_right(int columns) override { note("TR" + std::to_string(columns)); }
    void tab_to(int column) override { note("T" + std::to_string(column)); }
    void tab_left(int columns) override { note("TL" + std::to_string(columns)); }
    void record_end() override { note("/"); }

private:
    // fail() may not return, so it has to throw; the walk stops there and the tokens noted so far
    // stay in seen.
    [[noreturn]] void fail(int number) override { throw raised{number}; }
    void note(const std::string& token) { seen += (seen.empty() ? "" : " ") + token; }
};

// Keeps the format, the cursor and the actions together between calls. The position in the format
// lives in the cursor, so each next() goes on where the last one stopped.
struct walked_format {
    recio::compiled_format format;
    recio::format_cursor cursor;
    noting_actions actions;

    explicit walked_format(std::string_view text)
    {
        recio::compile_format(text, format);
        recio::reset_cursor(cursor);
    }
    recio::format_descriptor next(item_class type)
    {
        return recio::next_data_descriptor({format, cursor, actions}, type);
    }
    void finish() { recio::finish_format({format, cursor, actions}); }
    // Gives 0 when the call raised nothing.
    int error_of_next(item_class type)
    {
        try {
            next(type);
        } catch (const raised& error) {
            return error.number;
        }
        return 0;
    }
};

// Leaves out sub_kind, so a comparison through this text covers kind, w, d and e only.
std::string text(const recio::format_descriptor& d)
{
    return std::to_string(static_cast<int>(d.kind)) + ":" + std::to_string(d.w) + "." +
           std::to_string(d.d) + "." + std::to_string(d.e);
}

recio::format_descriptor make(entry_kind kind, int w, int d = 1, int e = 2)
{
    return {kind, recio::shared_sub_kind::none, w, d, e};
}

// One call passes everything in front of A15. Moves are noted at once, while SP, BZ and 2P only
// change the cursor and leave no token.
TEST(FormatCursor, MovesReachTheActionsAndModesTheCursor)
{
    walked_format walk("(1X,T5,TL2,TR3,SP,BZ,2P,A15)");
    EXPECT_EQ(text(walk.next(item_class::text)), text(make(entry_kind::a, 15)));
    EXPECT_EQ(walk.actions.seen, "TR1 T5 TL2 TR3");
    EXPECT_TRUE(walk.cursor.blanks_as_zeros);
    EXPECT_TRUE(walk.cursor.plus_signs);
    EXPECT_EQ(walk.cursor.scale_factor, 2);
}

// The first call stops at A15, so the rest is untouched until finish(), which turns 2/ into two
// record ends.
TEST(FormatCursor, LiteralsAndRecordEndsGoToTheActions)
{
    walked_format walk("('x',A15,2/,'y')");
    walk.next(item_class::text);
    EXPECT_EQ(walk.actions.seen, "'x'");
    walk.finish();
    EXPECT_EQ(walk.actions.seen, "'x' / / 'y'");
}

// The bad descriptor does no harm until the walk reaches its entry: the literal in front of it is
// passed on first.
TEST(FormatCursor, ErrorEntryIsRaisedThroughTheActions)
{
    walked_format walk("('a',I)");
    EXPECT_EQ(walk.error_of_next(item_class::integer), 6980);
    EXPECT_EQ(walk.actions.seen, "'a'");
}

TEST(FormatCursor, RepeatsCountDownAndGResolvesPerItem)
{
    walked_format walk("(3G8.2,I4)");
    EXPECT_EQ(text(walk.next(item_class::text)), text(make(entry_kind::a, 8, 2)));
    EXPECT_EQ(text(walk.next(item_class::integer)), text(make(entry_kind::i, 8, 2)));
    EXPECT_EQ(text(walk.next(item_class::real)), text(make(entry_kind::g, 8, 2)));
    EXPECT_EQ(text(walk.next(item_class::integer)), text(make(entry_kind::i, 4)));
}

// With nothing to go back to, the walk must answer with kind end instead of going round for ever.
TEST(FormatCursor, NoDataDescriptorToGiveIsKindEnd)
{
    walked_format empty("()");
    EXPECT_EQ(empty.next(item_class::text).kind, entry_kind::end);
    walked_format modes("(SP,BN)");
    EXPECT_EQ(modes.next(item_class::real).kind, entry_kind::end);
}

// The second item passes 'a', reaches the end, ends the record and only then returns to I1.
TEST(FormatCursor, ReversionEndsTheRecordAndGoesBack)
{
    walked_format walk("(I1,'a')");
    walk.next(item_class::integer);
    walk.next(item_class::integer);
    EXPECT_EQ(walk.actions.seen, "'a' /");
}

// A colon stops finish() before 'x'. A $ does not: it sets a flag in the cursor and the literal is
// still written. With 2A15 one repeat is left, so finish() stops at that data descriptor.
TEST(FormatCursor, FinishFormatStopsAtColonDataOrEnd)
{
    walked_format colon("(A15,:,'x')");
    colon.next(item_class::text);
    colon.finish();
    EXPECT_EQ(colon.actions.seen, "");
    walked_format dollar("(A15,$,'x')");
    dollar.next(item_class::text);
    dollar.finish();
    EXPECT_EQ(dollar.actions.seen, "'x'");
    EXPECT_TRUE(dollar.cursor.no_record_end);
    walked_format repeated("(2A15,'x')");
    repeated.next(item_class::text);
    repeated.finish();
    EXPECT_EQ(repeated.actions.seen, "");
}

} // namespace
