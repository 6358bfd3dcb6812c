/*
 * Turns an error number and its circumstances into a thrown run_time_error, and a caught one into
 * the report text. The raise functions fill the record and throw it; raise_error takes its wording
 * from the message table, the others from the caller. For the report, number_text and kind_text
 * make the middle part from the number, kind and unit name. report_text joins the parts into one
 * string and report_error writes the same parts one by one, so a change of layout has to be made
 * in both.
 */
#include "runtime/errors.hpp"

#include "platform/fd.hpp"

#include <charconv>
#include <utility>

namespace runtime {

namespace {

struct message_entry {
    int number;
    std::string_view text;
};

// One line per error number the system can raise.
constexpr message_entry messages[] = {
    {6100, "integer overflow in repeat count"},
    {6101, "invalid integer"},
    {6102, "real value beyond double-precision range"},
    {6103, "invalid real"},
    {6104, "real value beyond single-precision range"},
    {6205, "A edit descriptor expected for character item"},
    {6206, "E, F, D or G edit descriptor expected for real item"},
    {6207, "I edit descriptor expected for integer item"},
    {6208, "L edit descriptor expected for logical item"},
    {6302, "more than one radix sign in repeat count"},
    {6303, "radix out of range in repeat count"},
    {6314, "unit number out of range"},
    {6407, "console input record too long"},
    {6412, "invalid file name or parameter"},
    {6414, "access denied"},
    {6415, "file already exists"},
    {6416, "file or path not found"},
    {6417, "too many open files"},
    {6418, "too many units connected"},
    {6419, "unit not connected"},
    {6421, "write refused: access denied or file locked"},
    {6422, "write failed: device full"},
    {6500, "read failed on standard input"},
    {6501, "end of file"},
    {6502, "zero repeat count"},
    {6503, "more than one repeat count for a value"},
    {6504, "quoted or parenthesised value for a real item"},
    {6509, "literal edit descriptor in an input format"},
    {6700, "not enough memory"},
    {6971, "digits exceed width in format"},
    {6972, "zero exponent width in format"},
    {6980, "number expected in format"},
    {6981, "format must begin with an opening parenthesis"},
    {6982, "zero position or misplaced sign in format"},
    {6983, "repeat count not allowed in format"},
    {6984, "count missing before H or P in format"},
    {6986, "format groups nested too deeply"},
    {6987, "decimal point expected in format"},
    {6988, "format ended early"},
    {6989, "unexpected character in format"},
    {6990, "minimum digits exceed width in format"},
    {6991, "number too large in format"},
};

void write_piece(std::string_view piece)
{
    // A report that cannot be written has nowhere else to go.
    (void)platform::write_all(platform::stderr_fd, piece.data(), piece.size());
}

// Gives the letter and the number without a space: 6501 in a read becomes F6501, and 6103 of kind
// math becomes M6103. An int needs at most 11 characters, so the 16 here suffice and the
// conversion cannot fail.
std::string number_text(const run_time_error& error)
{
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, error.number).ptr;
    std::string text(1, error.kind == statement_kind::math ? 'M' : 'F');
    text.append(digits, end);
    return text;
}

// Gives what stands between the number and the message. A read on unit CON with a message gives ":
// READ(CON)", a line end and "- ". Without a message the dash is left out for the statement kinds,
// while math and none write it in either case.
std::string kind_text(const run_time_error& error)
{
    switch (error.kind) {
    case statement_kind::math:
        return ": MATH\r\n- ";
    case statement_kind::none:
        return "\r\n- ";
    default:
        break;
    }
    std::string text = ": ";
    text += statement_kind_text(error.kind);
    text += '(';
    text += error.unit_name;
    text += ')';
    text += error.message.empty() ? "\r\n" : "\r\n- ";
    return text;
}

} // namespace

std::string_view statement_kind_text(statement_kind kind)
{
    switch (kind) {
    case statement_kind::close:
        return "CLOSE";
    case statement_kind::write:
        return "WRITE";
    case statement_kind::open:
        return "OPEN";
    case statement_kind::read:
        return "READ";
    case statement_kind::math:
        return "MATH";
    case statement_kind::none:
        break;
    }
    return "";
}

// Searches the table from the top, so its order does not matter. The view returned refers to a
// string literal and stays valid for the whole run.
std::string_view message_text(int number)
{
    for (const auto& entry : messages)
        if (entry.number == number)
            return entry.text;
    return {};
}

void raise_error(int number, statement_kind kind, std::string_view unit_name,
                 std::string_view detail)
{
    run_time_error error;
    error.number = number;
    error.kind = kind;
    // The record keeps its own copies of the name and message, because the caller's views may
    // refer to strings that are destroyed while the exception unwinds the stack.
    error.unit_name = unit_name;
    error.message = message_text(number);
    // With number 6416 and detail "X" the message becomes "file or path not found: X". A number
    // that is not in the table leaves the detail alone, without the colon.
    if (!detail.empty()) {
        if (!error.message.empty())
            error.message += ": ";
        error.message += detail;
    }
    throw error;
}

void raise_error_text(int number, statement_kind kind, std::string_view unit_name,
                      std::string_view message)
{
    run_time_error error;
    error.number = number;
    error.kind = kind;
    error.unit_name = unit_name;
    error.message = message;
    throw error;
}

// Does not consult the table, because math numbers overlap the I/O ones: 6103 is "invalid real"
// there but divide by zero as a trap code. The unit name stays empty, since kind_text does not use
// it for math.
void raise_math_error(int number, std::string_view message)
{
    run_time_error error;
    error.number = number;
    error.kind = statement_kind::math;
    error.message = message;
    throw error;
}

// Returns the record instead of throwing it, so a handler that has caught std::bad_alloc can pass
// it straight to report_error. The kind stays none, so the report names no statement.
run_time_error out_of_memory_error()
{
    run_time_error error;
    error.number = 6700;
    error.message = message_text(6700);
    return error;
}

std::string report_text(const run_time_error& error)
{
    return "\r\nrun-time error " + number_text(error) + kind_text(error) + error.message + "\r\n";
}

void report_error(const run_time_error& error)
{
    write_piece("\r\n");
    write_piece("run-time error ");
    write_piece(number_text(error));
    write_piece(kind_text(error));
    // An empty message would add no bytes, so skipping it keeps the output equal to report_text
    // and saves an empty write.
    if (!error.message.empty())
        write_piece(error.message);
    write_piece("\r\n");
}

} // namespace runtime
