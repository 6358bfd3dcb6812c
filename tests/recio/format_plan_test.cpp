// The line of a format laid out in advance against the cursor walk: format_write
// follows the line when it can, and must put the same bytes and raise the same errors
// as the walk.
#include "recio/editors.hpp"
#include "recio/statement.hpp"
#include "runtime/errors.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What one WRITE leaves behind. The blanks still owed, the column and the extent are compared
// along with the bytes, so two ways that write alike but leave the transfer in a different state
// do not pass as equal.
struct written {
    std::string bytes; // handed to the sink, then what the unit's buffer still holds
    int error = 0;
    std::string message;
    int pending_blanks = 0;
    int record_column = 0;
    int record_extent = 0;
};

bool operator==(const written& a, const written& b)
{
    return a.bytes == b.bytes && a.error == b.error && a.message == b.message &&
           a.pending_blanks == b.pending_blanks && a.record_column == b.record_column &&
           a.record_extent == b.record_extent;
}

std::ostream& operator<<(std::ostream& out, const written& w)
{
    return out << '"' << w.bytes << "\" error " << w.error << " pending " << w.pending_blanks
               << " column " << w.record_column << " extent " << w.record_extent;
}

// The random test casts round % 3 to this type, so the values must stay 0, 1 and 2. A further form
// needs that divisor and the list in expect_same changed with it.
enum class unit_form { file, small_file, console };

// One formatted WRITE of `items` by `format` on a fresh unit of `form`. A small file
// buffer is written out in the middle of records.
written write_by(const recio::compiled_format& format, std::span<const recio::item_value> items,
                 unit_form form)
{
    // The unit is given a pointer to this sink. Locals are destroyed in reverse order, so the
    // sink, declared first, is still there when the unit goes.
    recio::memory_sink out;
    std::unique_ptr<recio::unit_record> unit = form == unit_form::console
                                                   ? recio::make_console_record(&out)
                                                   : recio::make_file_record(4, &out, "f", true);
    if (form == unit_form::small_file)
        unit->buffer_size = 23;
    recio::format_cursor cursor;
    recio::reset_cursor(cursor);
    recio::transfer on = recio::start_transfer(runtime::statement_kind::write, unit.get());
    written result;
    // An error is noted and not passed on, because the bytes put out before it and the state of
    // the transfer at that point belong to the comparison.
    try {
        recio::format_write(on, format, cursor, items);
    } catch (const runtime::run_time_error& error) {
        result.error = error.number;
        result.message = error.message;
    }
    // The unit is not closed here, so the end of the output may still be in its buffer. Joining
    // both parts gives the same string whatever the buffer size, which lets the small file be
    // compared too.
    result.bytes = out.bytes + std::string(unit->buffer.get(), unit->position);
    result.pending_blanks = on.pending_blanks;
    result.record_column = on.record_column;
    result.record_extent = on.record_extent;
    return result;
}

// The format compiled with its line, and the same entries with none, which the walk
// takes.
struct both_ways {
    recio::compiled_format planned;
    recio::compiled_format walked;
    explicit both_ways(std::string_view text)
    {
        recio::compile_format(text, planned);
        // The copy is made before the plan is emptied, so both hold the same entries and a
        // difference in the output can come only from the way taken.
        walked = planned;
        walked.plan = {};
    }
};

void expect_same(std::string_view text, const std::vector<recio::item_value>& items)
{
    both_ways format(text);
    // Goes through each item count from none to the whole list. A short list ends the statement in
    // the middle of the format, where the line has to be cut at the right column.
    for (std::size_t n = 0; n <= items.size(); ++n) {
        std::span<const recio::item_value> first(items.data(), n);
        for (unit_form form : {unit_form::file, unit_form::small_file, unit_form::console})
            EXPECT_EQ(write_by(format.planned, first, form), write_by(format.walked, first, form))
                << text << " with " << n << " items, unit form " << static_cast<int>(form);
    }
}

TEST(FormatPlan, FlatFormatsAreLaidOutWithTheirDescriptorsUnrolled)
{
    // The fields are the data descriptors after repeats are multiplied out: (3F5.1,'x',2I3) has 3
    // + 2 = 5, and (2(A2,2(I1,'-')),'end') has 2 * (1 + 2) = 6. A group repeated 0 times counts
    // once, so (0(I2),1X) has one.
    struct planned_case {
        std::string_view text;
        bool lined;
        std::size_t fields;
    };
    for (const planned_case& c : std::initializer_list<planned_case>{
             {"(2X,A5,4X,F5.2,4X,F4.0,4X,F4.1,2X,F5.1,3X,F5.1,3X,F5.1,5X,I3,14X,F5.1,6X,F5.2)",
              true, 10},
             {"('only a literal',5X)", true, 0},
             {"()", true, 0},
             {"(3F5.1,'x',2I3)", true, 5},
             {"(2X,3(F5.1,1X),I2)", true, 4},
             {"(2(A2,2(I1,'-')),'end')", true, 6},
             {"(0(I2),1X)", true, 1},
             {"(TR3,I2)", true, 1}, // TR moves right as X does
             {"(E12.4E3,D10.3,ES9.2,EN9.2,Z4,O6,B8,L2,A3)", true, 9},
             // A field without a width has no known end: the walk takes these.
             {"(E12.4E3,D10.3,ES9.2,EN9.2,Z4,O6,B8,L2,A,Q)", false, 0},
         }) {
        recio::compiled_format format;
        recio::compile_format(c.text, format);
        EXPECT_EQ(format.plan.lined, c.lined) << c.text;
        EXPECT_EQ(format.plan.fields.size(), c.fields) << c.text;
        // A line has one end more than it has fields, as many as there are item counts from none
        // up to a full record. Without a line the list is empty.
        EXPECT_EQ(format.plan.line_ends.size(), c.lined ? c.fields + 1 : 0) << c.text;
    }
}

TEST(FormatPlan, EveryFieldWithAWidthLaysTheRecordOutInALine)
{
    // For the first case 2 + 5 blanks, the bar, twice 4 blanks and a dash, then 1 + 3 + 2 blanks
    // make 24 columns. Blanks of X at the end belong to the line even though a record may end
    // without them.
    struct line_case {
        std::string_view text;
        bool lined;
        std::string_view line; // every column the plan reaches, fields blank
    };
    for (const line_case& c : std::initializer_list<line_case>{
             {"(2X,A5,'|',2(F4.1,'-'),1X,I3,2X)", true, "       |    -    -      "},
             {"('a',2X,'',3X,'bc')", true, "a     bc"},
             {"(A,I2)", false, ""},
             {"(I0)", false, ""},
             {"(250X,F7.2)", false, ""},
             {"(249X,F7.2)", true, std::string_view()},
         }) {
        recio::compiled_format format;
        recio::compile_format(c.text, format);
        EXPECT_EQ(format.plan.lined, c.lined) << c.text;
        // An empty expected line means that the text is not compared. That serves the formats
        // without a line and also (249X,F7.2), whose 249 + 7 = 256 columns are still laid out,
        // while the 257 of (250X,F7.2) are not.
        if (!c.line.empty()) {
            EXPECT_EQ(std::string_view(format.plan.line.data(), format.plan.line.size()), c.line)
                << c.text;
        }
    }
}

TEST(FormatPlan, FormatsThatMoveBackChangeModesOrStopKeepTheWalk)
{
    // Besides moves, modes, stops and record ends, the list has G, whose form depends on the item,
    // and malformed texts. The last one is flat but unrolls to 100 * 100 fields of two columns,
    // far beyond the longest line.
    for (std::string_view text :
         {"(T5,I2)", "(I2,TL1,I2)", "(2P,F5.1)", "(SP,I2)", "(S,I2)", "(SS,I2)", "(I2,:,'x')",
          "(I2,/,I2)", "(I2,$)", "(I2,\\)", "(BN,I2)", "(BZ,I2)", "(G10.3)", "(1PG10.3E2)",
          "(I2,F5.x)", "I2", "(I2", "(100(100(I2)))"}) {
        recio::compiled_format format;
        // Compiling raises nothing for the malformed texts either; their errors are left for the
        // walk to raise when it gets to them.
        recio::compile_format(text, format);
        EXPECT_FALSE(format.plan.lined) << text;
    }
}

TEST(FormatPlan, EdgeCasesWriteWhatTheWalkWrites)
{
    using recio::item_value;
    // Eleven items for ten fields: the last one begins a second record, where the real 2.0 meets
    // A5.
    const std::vector<item_value> data_record = {
        "fix            ", 43.0f, 44.0f, 10.5f, 45.0f, 15.0f, 35.2f,
        std::int32_t{10},  60.6f, 1.66f, 2.0f};
    expect_same("(2X,A5,4X,F5.2,4X,F4.0,4X,F4.1,2X,F5.1,3X,F5.1,3X,F5.1,5X,I3,14X,F5.1,6X,F5.2)",
                data_record);
    // Blanks of X that nothing follows, repeats cut short, groups gone through again.
    expect_same("(F5.1,3X)", {1.5f, 2.5f});
    // The literal makes the 3X in front of it real blanks, while the 2X after it stays owed at the
    // record's end.
    expect_same("(F5.1,3X,'a',2X)", {1.5f, 2.5f});
    expect_same("(3F5.1,'x')", {1.0f, 2.0f, 3.0f, 4.0f});
    // One item stops at the second I3 and leaves 'end' unwritten, two items reach it, and the
    // third goes back to the group in a new record.
    expect_same("(2(I3,'x'),'end')", {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}});
    expect_same("(2X,2(3X,I2,1X),4X)", {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}});
    // An empty literal writes the blanks owed in front of it.
    expect_same("(5X,'',3X)", {std::int32_t{1}});
    expect_same("('',5X,'',I2,'')", {std::int32_t{7}});
    // Type mismatches at the item, after the literals in front of it.
    expect_same("('ab',I3,'cd',F4.1)", {std::int32_t{5}, std::int32_t{6}});
    expect_same("('ab',I3)", {1.0f});
    expect_same("(3X,A2,2X,L2)", {"xy", "z"});
    expect_same("(F5.1,3X,I2)", {1.0f, "t"});
    // Asterisks, wide fields, values F cannot give directly, special values.
    expect_same("(F3.1,2X,F4.0,F0.2,F20.4,F30.1,F5.7)",
                {1000.0f, -999.5f, 1.0f, 123456.7f, 3e30f, 0.5f});
    // An infinity and a NaN with its sign bit set, given as bit patterns.
    expect_same("(F5.1,F6.2)",
                {std::bit_cast<float>(0x7F800000u), std::bit_cast<float>(0xFFC00000u)});
    // Values around zero: -0.04 and -0.4 round to a zero that loses its sign, -0.5 rounds to -1.
    // and needs three columns where F2.0 has two, and 0.4 needs two where F1.0 has one.
    expect_same("(F4.1,F3.0,F2.0,F1.0)", {-0.04f, -0.4f, -0.5f, 0.4f});
    expect_same("(A,A3,A20,2X,A)", {"abcdef", "abcdef", "ab", 1.5f});
    expect_same("(I5,I2,I5.4,I0)",
                {std::int32_t{-1234}, std::int32_t{-1234}, std::int32_t{7}, std::int32_t{0}});
    expect_same("(Z8,O12,B33,E12.4,D11.3E3,ES10.2,EN10.2)",
                {std::int32_t{-1}, 2.5f, "ab", 1234.5f, -0.00123f, 7.0f, 70000.0f});
    // Records longer than the console's and the small file's buffers.
    expect_same("(40X,'abc',F10.2,30X,A,20X,I9)",
                {3.25f, "a text of some length", std::int32_t{-5}});
}

// Records one after another on a file unit with a small buffer, so that records begin
// at every place in it and some end with the buffer, or have only their line end cut
// from it.
std::string write_records(const recio::compiled_format& format,
                          std::span<const recio::item_value> items, int records)
{
    recio::memory_sink out;
    std::unique_ptr<recio::unit_record> unit = recio::make_file_record(4, &out, "f", true);
    unit->buffer_size = 23;
    // Each record gets a fresh cursor and transfer, but they share one unit. With (I2,F4.1,A2) and
    // three items a record takes 8 characters and its line end, so records begin at 0, 10 and 20
    // and the third one crosses the end of the 23-byte buffer.
    for (int n = 0; n < records; ++n) {
        recio::format_cursor cursor;
        recio::reset_cursor(cursor);
        recio::transfer on = recio::start_transfer(runtime::statement_kind::write, unit.get());
        recio::format_write(on, format, cursor, items);
        // These records are finished with their line end, so once the statement is over the
        // complete part of the buffer must reach up to the position.
        EXPECT_EQ(unit->complete_end, unit->position);
    }
    return out.bytes + std::string(unit->buffer.get(), unit->position);
}

TEST(FormatPlan, RecordsInARowFillTheBufferAsTheWalkDoes)
{
    using recio::item_value;
    // The types follow the I, F, A order of the formats below. write_records catches nothing, so a
    // mismatch would leave the test as an exception.
    const std::vector<item_value> items = {std::int32_t{7}, 2.5f, "abc"};
    for (std::string_view text : {"(I2,F4.1,A2)", "(I3,F5.1,A1)", "(2X,I4,F6.2,A3,'z')",
                                  "(I5,F9.2,A4,'end')", "(I1,F3.0,A1)", "('',I2,'',F5.0,A9)"}) {
        both_ways format(text);
        // Without this check a format that lost its line would compare the walk with itself and
        // still pass.
        EXPECT_TRUE(format.planned.plan.lined) << text;
        for (std::size_t n = 0; n <= items.size(); ++n) {
            std::span<const item_value> first(items.data(), n);
            EXPECT_EQ(write_records(format.planned, first, 40),
                      write_records(format.walked, first, 40))
                << text << " with " << n << " items";
        }
    }
}

// Random flat formats, with now and then something that is not flat, and random
// items of every type.
class random_formats {
public:
    explicit random_formats(unsigned seed) : random_(seed) {}

    std::string text()
    {
        std::string out = "(";
        add_list(out, 0);
        return out + ")";
    }

    std::vector<recio::item_value> items(std::size_t count)
    {
        // The texts are static, so their characters outlive the items handed out, whether or not
        // an item keeps its own copy.
        static const char* const texts[] = {"", "a", "abc", "fix            ",
                                            "0123456789abcdefghij"};
        static const float reals[] = {0.0f,   -0.0f, 1.5f,    -2.25f, 43.0f,    0.05f,    -0.04f,
                                      99.95f, 1e7f,  1.0e-6f, 3e30f,  123.456f, -9999.5f, 0.125f};
        std::vector<recio::item_value> out;
        for (std::size_t n = 0; n < count; ++n) {
            // The counts given to pick here and in add_one are the array lengths written by hand:
            // 5 texts, 14 reals, 27 descriptors, 12 others, 5 literals. They must change together
            // with the arrays.
            switch (pick(4)) {
            case 0:
                out.emplace_back(texts[pick(5)]);
                break;
            case 1:
                out.emplace_back(reals[pick(14)]);
                break;
            case 2:
                // Arbitrary bits give NaNs, infinities and denormals as well as ordinary numbers.
                out.emplace_back(std::bit_cast<float>(static_cast<std::uint32_t>(random_())));
                break;
            default:
                // From -100000 to 100000, so that I3 and I5.3 get numbers that fit and numbers
                // that do not.
                out.emplace_back(static_cast<std::int32_t>(random_() % 200001) - 100000);
                break;
            }
        }
        return out;
    }

private:
    // The remainder of the engine's output, which the standard fixes for a given seed, so a
    // failing round comes back on the next run.
    int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

    void add_list(std::string& out, int depth)
    {
        int count = pick(6);
        for (int n = 0; n < count; ++n) {
            if (n > 0)
                out += ',';
            add_one(out, depth);
        }
    }

    void add_one(std::string& out, int depth)
    {
        static const char* const descriptors[] = {
            "A",    "A3",   "A20",   "I3",   "I5.3",  "I0",     "F5.1",  "F5.2",   "F4.0",
            "F8.4", "F3.1", "F12.6", "F0.1", "E12.4", "E9.2E3", "D10.3", "ES10.3", "EN11.3",
            "Z4",   "Z9",   "O12",   "B8",   "L2",    "G10.3",  "F20.3", "F2.0",   "F16.1"};
        // Most of these take a format off the line; TR3 is laid out like X. "1X," leaves an empty
        // entry behind its comma, and F5 has no .d.
        static const char* const others[] = {"T5", "TL2", "TR3", "/", ":",   "SP",
                                             "SS", "2P",  "BN",  "$", "1X,", "F5"};
        // Of 20 choices only 19 leads to the others, and then one time in four, so about one entry
        // in 80 is such. At depth 3 the choices 16 to 18 end up there as well, which stops the
        // nesting.
        int choice = pick(20);
        if (choice < 9) {
            if (pick(3) == 0)
                out += std::to_string(1 + pick(3));
            out += descriptors[pick(27)];
        } else if (choice < 13) {
            out += std::to_string(pick(25)) + "X";
        } else if (choice < 16) {
            static const char* const literals[] = {"'ab'", "''", "'x''y'", "' - '",
                                                   "'a longer literal'"};
            out += literals[pick(5)];
        } else if (choice < 19 && depth < 3) {
            out += std::to_string(pick(4)) + "(";
            add_list(out, depth + 1);
            out += ")";
        } else if (pick(4) == 0) {
            out += others[pick(12)];
        } else {
            out += "1X";
        }
    }

    std::mt19937 random_;
};

TEST(FormatPlan, RandomFormatsWriteWhatTheWalkWrites)
{
    random_formats make(20261222);
    int planned = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = make.text();
        both_ways format(text);
        planned += format.planned.plan.lined ? 1 : 0;
        // One item more than the line has fields makes the last count go through the format again,
        // unless the cap of 12 cuts it short. A format without a line has no fields here and is
        // tried with no item and with one.
        auto most = std::min<std::size_t>(format.planned.plan.fields.size(), 12);
        std::vector<recio::item_value> items = make.items(most + 1);
        for (std::size_t n = 0; n <= items.size(); ++n) {
            std::span<const recio::item_value> first(items.data(), n);
            unit_form form = static_cast<unit_form>(round % 3);
            ASSERT_EQ(write_by(format.planned, first, form), write_by(format.walked, first, form))
                << text << " with " << n << " items, unit form " << static_cast<int>(form);
        }
    }
    // Most of the texts are laid out as a line: the comparison went through it.
    EXPECT_GT(planned, 1500);
}

} // namespace
