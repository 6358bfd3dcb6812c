// Reading a chart back from its SVG, for the tests: a small XML reader (elements,
// attributes, text, the five entities), the points of a path, and the mapping of a plot
// area's page coordinates back to data values through its data-x-low ... attributes.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace svg_reading {

// Turns SVG text into a tree of elements and answers the questions the chart tests put to it.
// parse() runs a recursive descent over the text with one shared byte offset, and a parent element
// owns its children. The searches hand back raw pointers into that tree, so it must outlive their
// results. From there, subpaths() turns a path's d into points in page coordinates, and plot_area
// turns those into data values and back. A plot_area copies what it needs from its rect and does
// not depend on the tree afterwards.
struct element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text; // the character data directly inside
    std::vector<std::unique_ptr<element>> children;

    // A missing attribute reads as an empty string, the same as one that is present but empty; use
    // has() where the difference matters.
    std::string operator[](const std::string& key) const
    {
        auto at = attributes.find(key);
        return at == attributes.end() ? std::string() : at->second;
    }
    bool has(const std::string& key) const { return attributes.count(key) != 0; }
    // Throws on a missing attribute instead of returning 0, which could pass for a real
    // coordinate. std::stod stops at the first character that does not fit, so "12px" reads as 12,
    // and it throws if no number starts the value.
    double number(const std::string& key) const
    {
        auto at = attributes.find(key);
        if (at == attributes.end())
            throw std::runtime_error("no attribute " + key + " on <" + name + ">");
        return std::stod(at->second);
    }
};

class reader {
public:
    // Keeps a view, so the text must live until document() returns. The elements copy their
    // strings and do not refer to the text.
    explicit reader(std::string_view text) : text_(text) {}

    // Call once per reader, because the offset is not reset. Blanks and one XML declaration may
    // come before the root, and just blanks after it. A comment or doctype fails in name(), since
    // '!' cannot start a name.
    std::unique_ptr<element> document()
    {
        skip_space();
        if (text_.substr(at_, 5) == "<?xml") {
            at_ = text_.find("?>", at_);
            if (at_ == std::string_view::npos)
                fail("unterminated declaration");
            at_ += 2;
        }
        skip_space();
        auto root = parse_element();
        skip_space();
        if (at_ != text_.size())
            fail("text after the root element");
        return root;
    }

private:
    [[noreturn]] void fail(const std::string& why) const
    {
        throw std::runtime_error("SVG at byte " + std::to_string(at_) + ": " + why);
    }

    void skip_space()
    {
        while (at_ < text_.size() &&
               std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos)
            ++at_;
    }

    // Leaves the offset on the first character that is not part of the name. The cast matters
    // because std::isalnum is undefined for negative char values, which UTF-8 bytes can be.
    std::string name()
    {
        std::size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) ||
                                      text_[at_] == '-' || text_[at_] == ':' || text_[at_] == '_'))
            ++at_;
        if (at_ == start)
            fail("a name is missing");
        return std::string(text_.substr(start, at_ - start));
    }

    // Decodes in a single pass and does not look at its own output again: "&amp;lt;" becomes
    // "&lt;", not "<". Numeric references such as "&#176;" are rejected. The byte named in the
    // error is where this stretch of text starts, since the offset has not moved yet.
    std::string unescaped(std::string_view raw) const
    {
        static const std::pair<std::string_view, char> entities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        std::string out;
        for (std::size_t i = 0; i < raw.size();) {
            if (raw[i] != '&') {
                out += raw[i++];
                continue;
            }
            bool known = false;
            for (auto [entity, c] : entities)
                if (raw.substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size();
                    known = true;
                    break;
                }
            if (!known)
                fail("an unknown entity");
        }
        return out;
    }

    // Expects the offset on '<' and leaves it just past the element's end, so the caller's loop
    // can go straight on with whatever follows. Nesting in the SVG is recursion depth here.
    std::unique_ptr<element> parse_element()
    {
        if (text_[at_] != '<')
            fail("'<' expected");
        ++at_;
        auto e = std::make_unique<element>();
        e->name = name();
        for (;;) {
            skip_space();
            if (at_ >= text_.size())
                fail("unterminated tag");
            if (text_.substr(at_, 2) == "/>") {
                at_ += 2;
                return e;
            }
            if (text_[at_] == '>') {
                ++at_;
                break;
            }
            std::string key = name();
            skip_space();
            if (text_[at_] != '=' || text_[at_ + 1] != '"')
                fail("=\" expected after " + key);
            at_ += 2;
            // The value runs to the next double quote, so '>' or '/' inside it does not end the
            // tag.
            std::size_t end = text_.find('"', at_);
            if (end == std::string_view::npos)
                fail("unterminated attribute");
            // emplace leaves an existing key alone and reports false, which is how a repeated
            // attribute is caught.
            if (!e->attributes.emplace(key, unescaped(text_.substr(at_, end - at_))).second)
                fail("attribute " + key + " given twice");
            at_ = end + 1;
        }
        // Each round takes the text up to the next '<', then either the end tag or one child. For
        // <g>a<b/>c</g> the text becomes "ac" with one child b; where the child stood between the
        // two pieces is not kept. Blanks between tags are kept.
        for (;;) {
            std::size_t next = text_.find('<', at_);
            if (next == std::string_view::npos)
                fail("unterminated element " + e->name);
            e->text += unescaped(text_.substr(at_, next - at_));
            at_ = next;
            if (text_.substr(at_, 2) == "</") {
                at_ += 2;
                if (name() != e->name)
                    fail("mismatched end tag of " + e->name);
                skip_space();
                if (text_[at_] != '>')
                    fail("'>' expected");
                ++at_;
                return e;
            }
            e->children.push_back(parse_element());
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

inline std::unique_ptr<element> parse(std::string_view text) { return reader(text).document(); }

// Blanks are put round both strings so that whole class names match: "plot" is not found in
// "plot-area".
inline bool has_class(const element& e, std::string_view name)
{
    std::string classes = " " + e["class"] + " ";
    return classes.find(" " + std::string(name) + " ") != std::string::npos;
}

// Every element below `root` (itself included) that `wanted` accepts, in document order.
inline std::vector<const element*> all(const element& root,
                                       const std::function<bool(const element&)>& wanted)
{
    std::vector<const element*> found;
    // A std::function held by name, so that the lambda can call itself. It tests an element before
    // its children, which gives document order.
    std::function<void(const element&)> walk = [&](const element& e) {
        if (wanted(e))
            found.push_back(&e);
        for (const auto& child : e.children)
            walk(*child);
    };
    walk(root);
    return found;
}

// Elements of every class in `classes` (blank-separated), with the attributes given.
inline std::vector<const element*>
with_classes(const element& root, const std::string& classes,
             const std::map<std::string, std::string>& having = {})
{
    // An element must carry each listed class: "curve hour-line" is cut into "curve" and
    // "hour-line". With an empty list the attributes alone decide.
    return all(root, [&](const element& e) {
        std::size_t at = 0;
        while (at < classes.size()) {
            std::size_t end = classes.find(' ', at);
            if (end == std::string::npos)
                end = classes.size();
            if (!has_class(e, std::string_view(classes).substr(at, end - at)))
                return false;
            at = end + 1;
        }
        // A missing attribute compares as an empty string, so asking for an empty value also
        // accepts elements without that attribute.
        for (const auto& [key, value] : having)
            if (e[key] != value)
                return false;
        return true;
    });
}

// The keys (data-entry) of a chart's legend entries.
inline std::set<std::string> legend_entries(const element& root)
{
    std::set<std::string> keys;
    for (const element* e : with_classes(root, "legend-entry"))
        keys.insert((*e)["data-entry"]);
    return keys;
}

struct point {
    double x = 0;
    double y = 0;
};

// The subpaths of a path's d: M starts one, L continues it, Z closes it (the first
// point again).
inline std::vector<std::vector<point>> subpaths(const std::string& d)
{
    std::vector<std::vector<point>> paths;
    // strtod needs text that ends in a NUL, which c_str() gives; the same NUL ends the loop.
    const char* at = d.c_str();
    while (*at) {
        char command = *at++;
        // "M1,2L3,4Z" gives the three points 1,2 then 3,4 then 1,2. The repeated point makes the
        // closing edge an ordinary pair of neighbours, which edge-by-edge code relies on.
        if (command == 'Z') {
            if (paths.empty() || paths.back().empty())
                throw std::runtime_error("Z without a subpath");
            paths.back().push_back(paths.back().front());
            continue;
        }
        // The letter must stand before each pair. Relative commands, curves, and blanks between
        // one pair and the next letter all throw.
        if (command != 'M' && command != 'L')
            throw std::runtime_error(std::string("path command ") + command);
        char* end = nullptr;
        double x = std::strtod(at, &end);
        if (*end != ',')
            throw std::runtime_error("x,y expected in " + d);
        double y = std::strtod(end + 1, &end);
        at = end;
        if (command == 'M' || paths.empty())
            paths.emplace_back();
        paths.back().push_back({x, y});
    }
    return paths;
}

// The page-to-data mapping of a plot area: its rect's edges carry data-x-low at the
// left, data-x-high at the right, data-y-low at the bottom and data-y-high at the top.
struct plot_area {
    double left = 0, top = 0, width = 1, height = 1;
    double x_low = 0, x_high = 1, y_low = 0, y_high = 1;
    std::string x_unit, y_unit;

    // The eight numbers must be present or number() throws; a missing unit is left empty.
    explicit plot_area(const element& rect)
        : left(rect.number("x")), top(rect.number("y")), width(rect.number("width")),
          height(rect.number("height")), x_low(rect.number("data-x-low")),
          x_high(rect.number("data-x-high")), y_low(rect.number("data-y-low")),
          y_high(rect.number("data-y-high")), x_unit(rect["data-x-unit"]),
          y_unit(rect["data-y-unit"])
    {
    }

    double x_of(double page_x) const { return x_low + (page_x - left) / width * (x_high - x_low); }
    // Page y grows downwards and data y upwards, so the distance is taken from the bottom edge.
    // With top 10, height 200 and data 0 to 90, page 110 gives (210 - 110) / 200 * 90 = 45.
    double y_of(double page_y) const
    {
        return y_low + (top + height - page_y) / height * (y_high - y_low);
    }
    // One pixel of the page in data units.
    double x_pixel() const { return (x_high - x_low) / width; }
    double y_pixel() const { return (y_high - y_low) / height; }
    // The inverse of x_of, as page_y is of y_of. It divides by the data range, so the low and high
    // ends must differ.
    double page_x(double x) const { return left + (x - x_low) / (x_high - x_low) * width; }
    double page_y(double y) const { return top + height - (y - y_low) / (y_high - y_low) * height; }
};

// Throws on two matches as well as on none, so a test cannot measure against the wrong panel.
inline plot_area plot_area_of(const element& root, const std::string& panel)
{
    auto areas = with_classes(root, "plot-area", {{"data-panel", panel}});
    if (areas.size() != 1)
        throw std::runtime_error("no single plot area " + panel);
    return plot_area(*areas.front());
}

} // namespace svg_reading
