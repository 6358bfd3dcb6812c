// A small SVG 1.1 writer for the charts: elements with their attributes, coordinates
// with one decimal, texts escaped, the document streamed to the output in pieces so
// that it is never held whole.
#pragma once

#include "table/chart/chart_options.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace table {
class output;
}

namespace table::chart {

// A value for a person: the shortest text of the single value, with a real minus sign.
std::string shown(double value);

// `text` with &, <, > and " written as entities.
std::string escaped(std::string_view text);

// The width of `text` in a sans-serif font of `size` pixels, over- rather than
// underestimated (for laying out labels that must not overlap).
double text_width(std::string_view text, double size);

// The first of `choices` (from the fullest to the shortest) no wider than `width`
// pixels, or the last.
std::string fitted(const std::vector<std::string>& choices, double width, double size);

// `text` broken at its blanks into lines of at most `width` pixels.
std::vector<std::string> wrapped(const std::string& text, double width, double size);

// name="value", the value escaped.
std::string attribute(std::string_view name, const std::string& value);

// The shortest text that reads back to `value`.
std::string number_text(double value);

class svg_document {
public:
    explicit svg_document(output& out);

    // The XML declaration, the svg element with `attributes` (a class, data-...),
    // the title, the description and a white page.
    void open(chart_size size, std::string_view attributes, std::string_view title,
              std::string_view description);
    // Ends the document and writes what is left.
    void close();

    // Raw markup.
    void put(std::string_view markup);
    // A coordinate: one decimal, no negative zero.
    void number(double value);
    // A data value for an attribute: the shortest text that reads back to it.
    void value(double value);

    // Each element takes the rest of its attributes as markup ("class=\"grid\" ...").
    void line(double x1, double y1, double x2, double y2, std::string_view attributes);
    void rect(double x, double y, double width, double height, std::string_view attributes);
    void text(double x, double y, std::string_view words, std::string_view attributes);
    void open_group(std::string_view attributes);
    void close_group();

    // A path, point by point: begin, then move_to and line_to, then end.
    void begin_path(std::string_view attributes);
    void move_to(double x, double y);
    void line_to(double x, double y);
    void close_subpath();
    void end_path();

private:
    void point(char command, double x, double y);
    void pass_on();

    output& out_;
    std::string text_;
};

} // namespace table::chart
