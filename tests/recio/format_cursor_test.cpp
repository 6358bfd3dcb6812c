// The format cursor as the input side sees it: what next_data_descriptor hands over,
// and what it does with the descriptors that edit no item.
#include "recio/format.hpp"
#include "recio/statement.hpp"
#include "runtime/errors.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using recio::entry_kind;
using recio::item_class;

// A READ statement's record with its format compiled; no unit is needed as long as
// the cursor meets no record end.
struct read_statement {
    recio::statement_record statement;
    // The cursor is reset once, here, and next() then moves that same cursor, so each call goes on
    // where the last one stopped.
    explicit read_statement(std::string_view format)
    {
        statement.kind = runtime::statement_kind::read;
        statement.formatted = true;
        recio::compile_format(format, statement.format);
        recio::reset_cursor(statement.cursor);
    }
    recio::format_descriptor next(item_class type)
    {
        return recio::next_data_descriptor(statement, type);
    }
};

std::string text(const recio::format_descriptor& d)
{
    return std::to_string(static_cast<int>(d.kind)) + ":" + std::to_string(d.w) + "." +
           std::to_string(d.d) + "." + std::to_string(d.e);
}

// The defaults are what a descriptor carries where its text gives no d or e: I4 is expected as w
// 4, d 1, e 2.
recio::format_descriptor make(entry_kind kind, int w, int d = 1, int e = 2)
{
    return {kind, recio::shared_sub_kind::none, w, d, e};
}

int error_of(read_statement& read, item_class type)
{
    try {
        read.next(type);
    } catch (const runtime::run_time_error& error) {
        return error.number;
    }
    return 0;
}

TEST(FormatCursor, InputSkipsPositionMovesAndModes)
{
    read_statement read("(1X,T5,TL2,TR3,SP,BZ,2P,A15)");
    // One call passes seven entries to reach A15. The moves leave nothing to hand over, while SP,
    // BZ and 2P leave their setting in the cursor, checked below.
    EXPECT_EQ(text(read.next(item_class::text)), text(make(entry_kind::a, 15)));
    EXPECT_TRUE(read.statement.cursor.blanks_as_zeros);
    EXPECT_TRUE(read.statement.cursor.plus_signs);
    EXPECT_EQ(read.statement.cursor.scale_factor, 2);
}

TEST(FormatCursor, LiteralInAnInputFormatIsF6509)
{
    read_statement read("('x',A15)");
    EXPECT_EQ(error_of(read, item_class::text), 6509);
}

TEST(FormatCursor, RepeatsCountDownAndGResolvesPerItem)
{
    read_statement read("(3G8.2,I4)");
    EXPECT_EQ(text(read.next(item_class::text)), text(make(entry_kind::a, 8, 2)));
    EXPECT_EQ(text(read.next(item_class::integer)), text(make(entry_kind::i, 8, 2)));
    EXPECT_EQ(text(read.next(item_class::real)), text(make(entry_kind::g, 8, 2)));
    EXPECT_EQ(text(read.next(item_class::integer)), text(make(entry_kind::i, 4)));
}

TEST(FormatCursor, NoDataDescriptorToGiveIsKindEnd)
{
    read_statement read("()");
    EXPECT_EQ(read.next(item_class::text).kind, entry_kind::end);
    read_statement modes("(SP,BN)");
    EXPECT_EQ(modes.next(item_class::real).kind, entry_kind::end);
}

TEST(FormatCursor, FinishFormatStopsAtColonDataOrEnd)
{
    read_statement colon("(A15,:,'x')");
    colon.next(item_class::text);
    // The walk ends at the colon, so the literal behind it, an error in an input format, is not
    // reached.
    EXPECT_NO_THROW(recio::finish_format(colon.statement));
    read_statement dollar("(A15,$,'x')");
    dollar.next(item_class::text);
    try {
        // A dollar sign does not end the walk: it is noted in the cursor, and the literal behind
        // it is met.
        recio::finish_format(dollar.statement);
        ADD_FAILURE() << "the literal was not met";
    } catch (const runtime::run_time_error& error) {
        EXPECT_EQ(error.number, 6509);
    }
    EXPECT_TRUE(dollar.statement.cursor.no_record_end);
    read_statement repeated("(2A15,'x')");
    repeated.next(item_class::text);
    // Of 2A15 one repeat is left, so the walk stops at a data descriptor and the literal stays
    // unread.
    EXPECT_NO_THROW(recio::finish_format(repeated.statement));
}

} // namespace
