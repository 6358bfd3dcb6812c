// format_record: one formatted WRITE into memory, the bytes a file unit would get.
#include "recio/statement.hpp"
#include "runtime/errors.hpp"
#include "solar/results_layout.hpp"
#include "support/memory_console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives 0 when nothing is raised, and checks in passing that the error is reported as that of a
// WRITE.
int error_of(std::string_view format, std::initializer_list<recio::item_value> items)
{
    try {
        recio::format_record(format, items);
    } catch (const runtime::run_time_error& error) {
        EXPECT_EQ(error.kind, runtime::statement_kind::write);
        return error.number;
    }
    return 0;
}

TEST(FormatRecord, ResultsRecordsWithTheirLineEnd)
{
    EXPECT_EQ(recio::format_record(solar::header_format, {}),
              " Tracking latitude day no.  hour  slope  Azimuth  Theta  day length(hours) Zenith "
              "angle   Rb \r\n");
    std::string record =
        recio::format_record(solar::data_format, {"fix            ", 43.0f, 44.0f, 10.5f, 45.0f,
                                                  15.0f, 35.2f, std::int32_t{10}, 60.6f, 1.66f});
    EXPECT_EQ(record, "  fix      43.00     44.    10.5   45.0    15.0    35.2      10          "
                      "     60.6       1.66\r\n");
    // 93 columns and the CR LF.
    EXPECT_EQ(record.size(), 95u);
}

TEST(FormatRecord, SameBytesAsAWriteToAFileUnit)
{
    const std::vector<recio::item_value> items = {"ab", 1.5f, std::int32_t{-7}, 2.25f};
    // Four items are more than these formats take in one pass, so reversion is compared too, as
    // are a slash, a move back and a record left open by the dollar sign. An item of another type
    // under A is edited from its storage bytes and raises no error.
    for (std::string_view format :
         {"(A3,F6.2,I4,F5.1)", "(A1,/,F8.3)", "(2(A3,1X),I3)", "(T5,A2,TL3,F4.1,$)"}) {
        support::memory_console console("");
        recio::memory_sink file;
        recio::connect_unit(console.io.units, recio::make_file_record(4, &file, "f", true));
        recio::begin_write(console.io, 4, format);
        for (const recio::item_value& item : items) {
            if (item.type == recio::item_type::text)
                recio::write_text_item(console.io, item.text.data(),
                                       static_cast<int>(item.text.size()));
            else if (item.type == recio::item_type::real4)
                recio::write_real4_item(console.io, item.real4);
            else
                recio::write_int4_item(console.io, item.int4);
        }
        recio::end_write(console.io);
        // The file's bytes are read after the close, since part of a record may wait in the unit's
        // buffer until then. The sink was declared after the console and is destroyed before it,
        // so the unit must be done with it by the end of this pass.
        recio::close_unit(console.io, 4);
        EXPECT_EQ(recio::format_record(format, items), file.bytes) << format;
    }
}

TEST(FormatRecord, LongRecordsAndManyRecordsArriveWhole)
{
    // Far longer than an ordinary record, with a second record behind it that must follow directly
    // after the first line end.
    std::string text(1500, 'x');
    EXPECT_EQ(recio::format_record("(A,/,A)", {std::string_view(text), "y"}), text + "\r\ny\r\n");
}

TEST(FormatRecord, RaisesTheErrorsOfAFormattedWrite)
{
    EXPECT_EQ(error_of("A15)", {"abc"}), 6981);
    EXPECT_EQ(error_of("(F5.1)", {std::int32_t{1}}), 6207);
    EXPECT_EQ(error_of("(I3)", {1.0f}), 6206);
    EXPECT_EQ(error_of("(I3)", {"a"}), 6205);
    EXPECT_EQ(error_of("(I3,I)", {std::int32_t{1}}), 6980);
    EXPECT_EQ(error_of("(I3)", {std::int32_t{1}}), 0);
}

// The bytes a record_format edits into a block of its own.
std::string edited(recio::record_format& format, std::initializer_list<recio::item_value> items)
{
    char block[256];
    // The call is evaluated before the string is built, and the size it returns bounds what is
    // read; the rest of the block was never set.
    return std::string(block, format.edit_into(items, block));
}

// A record_format edits record after record as format_record edits each: an error
// raises the same number every time, and the record after it holds none of its bytes.
TEST(FormatRecord, ACompiledFormatEditsEveryRecordAlike)
{
    recio::record_format format("(A3,F6.2,I4,A2)");
    // Captured by reference, so the failing edits run on the same object as the good ones; a copy
    // would hide anything an error leaves behind.
    auto edit_error = [&format](std::initializer_list<recio::item_value> items) {
        try {
            edited(format, items);
        } catch (const runtime::run_time_error& error) {
            return error.number;
        }
        return 0;
    };
    // From the second round on, each record also follows the errors of the round before.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(edited(format, {"ab", 1.5f, std::int32_t{-7}, "cd"}), " ab  1.50  -7cd\r\n");
        EXPECT_EQ(edit_error({"ab", std::int32_t{1}}), 6207);
        // The error before this came after " ab" had been edited, so a leftover would show at the
        // front of this record. With two items the record ends at I4.
        EXPECT_EQ(edited(format, {"x", 12.345f}), "  x 12.35\r\n");
        EXPECT_EQ(edit_error({"ab", 1.5f, 2.5f}), 6206);
        EXPECT_EQ(edited(format, {"long text", 0.0f, std::int32_t{0}, "y"}), "lon   .00   0 y\r\n");
    }
    recio::record_format broken("(A3,:,I)"); // the colon stops a record of one item
    EXPECT_EQ(edited(broken, {"abc"}), "abc\r\n");
    for (int round = 0; round < 2; ++round) {
        try {
            edited(broken, {"abc", std::int32_t{1}});
            ADD_FAILURE() << "no error raised";
        } catch (const runtime::run_time_error& error) {
            EXPECT_EQ(error.number, 6980);
        }
    }
    EXPECT_EQ(edited(broken, {"x"}), "  x\r\n");
}

} // namespace

// Edited into the caller's block, the bytes are those of format_record, a long
// record's, several records' and a record a "$" leaves open too, and a block too small
// for them is a full device's F6422.
TEST(FormatRecord, EditedIntoABlockAsAWriteIntoMemory)
{
    std::string long_text(1500, 'x');
    char block[2048];
    for (std::string_view format_text : {"(A,/,A,F6.2)", "(A,'|',A,F6.2,$)"}) {
        recio::record_format format(format_text);
        for (std::string_view text : {std::string_view("a"), std::string_view(long_text)}) {
            std::vector<recio::item_value> items = {text, "b", 2.5f};
            // The longest result has 1500 + 2 + 1 + 6 + 2 = 1511 bytes, well within the block.
            std::size_t size = format.edit_into(items, block);
            EXPECT_EQ(std::string(block, size), recio::format_record(format_text, items))
                << format_text;
        }
    }
    recio::record_format format("(A,/,A,F6.2)");
    std::vector<recio::item_value> items = {std::string_view(long_text), "b", 2.5f};
    try {
        format.edit_into(items, std::span<char>(block, 1000));
        ADD_FAILURE() << "no error raised";
    } catch (const runtime::run_time_error& error) {
        EXPECT_EQ(error.number, 6422);
    }
    // Exactly the room the records take, and one byte less.
    std::vector<recio::item_value> short_items = {"a", "b", 2.5f};
    // An a and its line end take 3 bytes, b and the six columns of F6.2 take 7, and the last line
    // end takes 2, together 12. The limit therefore counts the line end too.
    EXPECT_EQ(std::string(block, format.edit_into(short_items, std::span<char>(block, 12))),
              "a\r\nb  2.50\r\n");
    try {
        format.edit_into(short_items, std::span<char>(block, 11));
        ADD_FAILURE() << "no error raised";
    } catch (const runtime::run_time_error& error) {
        EXPECT_EQ(error.number, 6422);
    }
}
