#include "table/output/progress.hpp"

#include "platform/fd.hpp"
#include "table/output/signal_cleanup.hpp"
#include "table/values/digits.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <unistd.h>

namespace table {

namespace {

constexpr auto first_showing = std::chrono::seconds(1);
constexpr auto between_updates = std::chrono::milliseconds(250);

void append_number(std::string& text, std::uint64_t value)
{
    char digits[24];
    text.append(digits, whole_text(static_cast<std::int64_t>(value), digits));
}

// "\r", `width` blanks, "\r".
std::string blank_line(int width)
{
    std::string blank(static_cast<std::size_t>(width) + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    return blank;
}

// A line that cannot be shown is simply not shown.
void put(const std::string& text)
{
    (void)platform::write_all(platform::stderr_fd, text.data(), text.size());
}

} // namespace

bool progress_wanted(int output_descriptor)
{
    return isatty(platform::stderr_fd) == 1 && isatty(output_descriptor) != 1;
}

progress::progress(std::uint64_t total, bool shown, clock::time_point started)
    : total_(total), shown_(shown), next_(started + first_showing)
{
}

void progress::look(std::uint64_t done)
{
    if (!shown_)
        return;
    clock::time_point now = clock::now();
    if (now < next_)
        return;
    next_ = now + between_updates;
    std::string line = "\rsolar-table: ";
    append_number(line, done);
    line += " of ";
    append_number(line, total_);
    line += " rows";
    int width = static_cast<int>(line.size()) - 1;
    if (width < width_)
        line.append(static_cast<std::size_t>(width_ - width), ' ');
    if (width > width_ || !on_screen_) {
        width_ = std::max(width_, width);
        // A signal that ends the run clears the line too, and the "^C" a terminal
        // echoes after it.
        clear_on_signal(blank_line(width_ + 2));
    }
    put(line);
    on_screen_ = true;
}

void progress::clear()
{
    if (!on_screen_)
        return;
    on_screen_ = false;
    put(blank_line(width_));
    clear_on_signal({});
}

} // namespace table
