#include "table/output/progress.hpp"

#include "platform/fd.hpp"
#include "table/output/signal_cleanup.hpp"
#include "table/values/digits.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <sys/ioctl.h>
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

// The width of the terminal `fd` is, in columns, or 0 when it does not say.
std::size_t terminal_columns(int fd)
{
    struct winsize size {};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// The line's text within `room` columns.
std::string progress_text(std::uint64_t done, std::uint64_t total, std::size_t room)
{
    // From the whole line down to the rows done alone, the first that fits; none may.
    std::string rows_done;
    append_number(rows_done, done);
    std::string of_total = rows_done + " of ";
    append_number(of_total, total);
    for (std::string text :
         {"solar-table: " + of_total + " rows", of_total + " rows", of_total, rows_done}) {
        if (text.size() <= room)
            return text;
    }
    return {};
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
    // The last column stays free: a line that reaches it would wrap on some terminals,
    // and the next "\r" would no longer return to its start.
    std::size_t columns = terminal_columns(platform::stderr_fd);
    std::size_t room = columns == 0 ? std::string::npos : columns - 1;
    std::string line = "\r" + progress_text(done, total_, room);
    int width = static_cast<int>(line.size()) - 1;
    width_ = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(width_), room));
    if (width == 0 && !on_screen_)
        return;
    if (width < width_)
        line.append(static_cast<std::size_t>(width_ - width), ' ');
    if (width > width_ || !on_screen_) {
        width_ = std::max(width_, width);
        // A signal that ends the run clears the line too, and the "^C" a terminal
        // echoes after it, as far as the terminal is wide.
        clear_on_signal(blank_line(static_cast<int>(std::min<std::size_t>(width_ + 2, room))));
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
