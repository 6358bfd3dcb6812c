/*
 * Builds SVG markup in one buffer and hands it to the output whenever it reaches the piece size.
 * The element methods are made of put() and number(); put() and point() check the buffer's size,
 * while number() and value() merely append and leave the check to the next call that makes it. A
 * document runs from open() to close(), and nothing tracks nesting, so the caller must end the
 * groups and paths it begins. The free functions format, measure and break the texts that go in.
 */
#include "table/chart/svg_document.hpp"

#include "table/chart/style.hpp"
#include "table/output/output.hpp"

#include <charconv>
#include <cmath>

namespace table::chart {

namespace {

// What is gathered before it is handed to the output.
constexpr std::size_t piece_size = 32 * 1024;

} // namespace

// Narrowing to float drops the noise of double arithmetic: 0.30000000000000004 is shown as 0.3.
// Adding 0.0 turns a negative zero into 0. The minus sign is no longer ASCII, so the result is for
// reading, not for attributes that a program parses.
std::string shown(double value)
{
    char digits[32];
    auto end = std::to_chars(digits, digits + sizeof digits, static_cast<float>(value + 0.0)).ptr;
    std::string text(digits, end);
    if (!text.empty() && text[0] == '-')
        text.replace(0, 1, "\u2212");
    return text;
}

// Works byte by byte, which leaves UTF-8 intact, as the bytes of a multibyte character never equal
// these four. The apostrophe is kept, so an attribute's value must stand in double quotes.
std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Takes 0.6 of the font size for a character: "30°" at size 10 is 18 pixels wide, though it has
// four bytes.
double text_width(std::string_view text, double size)
{
    // Characters, not bytes: UTF-8 continuation bytes take no room of their own.
    double count = 0;
    for (unsigned char c : text)
        if ((c & 0xc0) != 0x80)
            count += 1;
    return count * size * 0.6;
}

// `choices` must not be empty, because the last one is the fallback even when it is too wide.
std::string fitted(const std::vector<std::string>& choices, double width, double size)
{
    for (const std::string& choice : choices)
        if (text_width(choice, size) <= width)
            return choice;
    return choices.back();
}

// Fills each line with as many words as fit. At size 10 and width 45, "one two six" gives "one
// two" (42 pixels) and "six", since all three would take 66. An empty text gives no lines.
std::vector<std::string> wrapped(const std::string& text, double width, double size)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t blank = text.find(' ', at);
        std::size_t end = blank == std::string::npos ? text.size() : blank;
        std::string word = text.substr(at, end - at);
        // Steps over the blank; after the last word this passes the end of the text and stops the
        // loop.
        at = end + 1;
        std::string longer = line.empty() ? word : line + " " + word;
        // A word wider than `width` is not cut: on an empty line it is taken whatever its width.
        if (!line.empty() && text_width(longer, size) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string attribute(std::string_view name, const std::string& value)
{
    return std::string(name) + "=\"" + escaped(value) + "\"";
}

// Unlike shown(), this keeps full double precision and the ASCII minus, so that a program can read
// the value back.
std::string number_text(double value)
{
    char digits[32];
    return {digits, std::to_chars(digits, digits + sizeof digits, value + 0.0).ptr};
}

// The text never grows past a piece and an element, so it is made that large once.
svg_document::svg_document(output& out) : out_(out) { text_.reserve(piece_size + 4096); }

// `attributes` goes in as markup, while the title and description are escaped here. The viewBox
// repeats the width and height, so a coordinate is a pixel at the document's own size.
void svg_document::open(chart_size size, std::string_view attributes, std::string_view title,
                        std::string_view description)
{
    std::string width = std::to_string(size.width);
    std::string height = std::to_string(size.height);
    put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
    put(width);
    put("\" height=\"");
    put(height);
    put("\" viewBox=\"0 0 ");
    put(width);
    put(" ");
    put(height);
    put("\" font-family=\"sans-serif\" ");
    put(attributes);
    put(">\n<title>");
    put(escaped(title));
    put("</title>\n<desc>");
    put(escaped(description));
    put("</desc>\n");
    // The page comes first because SVG paints in document order, and later elements must lie over
    // it.
    rect(0, 0, size.width, size.height, "fill=\"" + std::string(style::page) + "\"");
}

// Must be called last: text short of a full piece stays in the buffer until then, and nothing else
// writes it out.
void svg_document::close()
{
    put("</svg>\n");
    out_.write(text_);
    text_.clear();
}

void svg_document::put(std::string_view markup)
{
    text_ += markup;
    if (text_.size() >= piece_size)
        pass_on();
}

void svg_document::pass_on()
{
    out_.write(text_);
    text_.clear();
}

void svg_document::number(double value)
{
    // Rounding comes before formatting so that the sign of a zero can be removed: -0.04 becomes
    // "0.0", where formatting it directly would give "-0.0".
    double rounded = std::round(value * 10) / 10 + 0.0; // no negative zero
    char digits[32];
    text_.append(
        digits,
        std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, 1).ptr);
}

void svg_document::value(double value)
{
    char digits[32];
    text_.append(digits, std::to_chars(digits, digits + sizeof digits, value + 0.0).ptr);
}

void svg_document::line(double x1, double y1, double x2, double y2, std::string_view attributes)
{
    put("<line x1=\"");
    number(x1);
    put("\" y1=\"");
    number(y1);
    put("\" x2=\"");
    number(x2);
    put("\" y2=\"");
    number(y2);
    put("\" ");
    put(attributes);
    put("/>\n");
}

void svg_document::rect(double x, double y, double width, double height,
                        std::string_view attributes)
{
    put("<rect x=\"");
    number(x);
    put("\" y=\"");
    number(y);
    put("\" width=\"");
    number(width);
    put("\" height=\"");
    number(height);
    put("\" ");
    put(attributes);
    put("/>\n");
}

// The words are escaped here; the attributes are not, so values in them must already be.
void svg_document::text(double x, double y, std::string_view words, std::string_view attributes)
{
    put("<text x=\"");
    number(x);
    put("\" y=\"");
    number(y);
    put("\" ");
    put(attributes);
    put(">");
    put(escaped(words));
    put("</text>\n");
}

void svg_document::open_group(std::string_view attributes)
{
    put("<g ");
    put(attributes);
    put(">\n");
}

void svg_document::close_group() { put("</g>\n"); }

// Leaves the d attribute open. Until end_path(), only points and close_subpath() may follow, as
// any other element would land inside the attribute's value.
void svg_document::begin_path(std::string_view attributes)
{
    put("<path ");
    put(attributes);
    put(" d=\"");
}

// No blank is needed between points, because the command letter ends the number before it:
// "M10.0,20.0L12.5,20.0". The size is checked here since the appends bypass put(), and a long path
// would otherwise grow the buffer without limit.
void svg_document::point(char command, double x, double y)
{
    text_ += command;
    number(x);
    text_ += ',';
    number(y);
    if (text_.size() >= piece_size)
        pass_on();
}

void svg_document::move_to(double x, double y) { point('M', x, y); }

void svg_document::line_to(double x, double y) { point('L', x, y); }

void svg_document::close_subpath() { put("Z"); }

void svg_document::end_path() { put("\"/>\n"); }

} // namespace table::chart
