// Console input records. Standard input is read untranslated: CR, LF and Ctrl-Z
// reach the record as the bytes they are.
#include "recio/units/console_input.hpp"

#include <algorithm>
#include <cstddef>

namespace recio {

namespace {

constexpr char line_feed = '\n';
constexpr char carriage_return = '\r';
constexpr char ctrl_z = 26;

bool is_record_end(int c) { return c == line_feed || c == carriage_return; }

// One read request into the buffer from index `from`; 0 at end of input.
int read_request(transfer& on, int from)
{
    unit_record& unit = *on.unit;
    long got = unit.input->read_some(unit.buffer.get() + from,
                                     static_cast<std::size_t>(unit.buffer_size - from));
    if (got < 0)
        transfer_error(on, 6500);
    return static_cast<int>(got);
}

[[noreturn]] void end_of_input(transfer& on)
{
    on.unit->state.end_of_file = true;
    transfer_error(on, 6501);
}

// A typed line that fills the record did not fit: 130 characters and CR LF do, but
// 131 characters and the lone LF of a Linux terminal's line end do not.
bool typed_line_too_long(const unit_record& unit, int n)
{
    const char* bytes = unit.buffer.get();
    return n == unit.buffer_size && !(bytes[n - 2] == carriage_return && bytes[n - 1] == line_feed);
}

// From a terminal one request gives one typed line.
int read_typed_line(transfer& on)
{
    int n = read_request(on, 0);
    if (n > 0 && typed_line_too_long(*on.unit, n)) {
        // The rest of the line must not be left for the shell once the program ends.
        on.unit->input->discard_typed();
        transfer_error(on, 6407);
    }
    return n;
}

// From a file or pipe a record runs to the next LF, or for 132 bytes, however many
// reads the bytes take to arrive; a line that comes in pieces stays one line.
int read_stream_window(transfer& on)
{
    const unit_record& unit = *on.unit;
    int n = read_request(on, 0);
    while (n > 0 && n < unit.buffer_size && unit.buffer[n - 1] != line_feed) {
        int more = read_request(on, n);
        if (more == 0)
            break;
        n += more;
    }
    return n;
}

void read_record(transfer& on)
{
    unit_record& unit = *on.unit;
    // Input that has ended stays ended, whatever a terminal would deliver next.
    if (unit.state.end_of_file)
        end_of_input(on);
    bool terminal = unit.input_is_device;
    // A stream whose last byte was no LF still gets its line end, even after a full window.
    bool line_end_owed = !terminal && unit.last >= 0 && unit.buffer[unit.last] != line_feed;
    int n = terminal ? read_typed_line(on) : read_stream_window(on);
    unit.position = 0;
    if (n == 0) {
        if (!line_end_owed)
            end_of_input(on);
        unit.buffer[0] = line_feed;
        unit.last = 0;
        return;
    }
    if (n >= 3 && unit.buffer[n - 3] == ctrl_z)
        end_of_input(on);
    unit.last = n - 1;
    // A short read without its LF is a final line (or, typed, a line ended by Ctrl-D).
    if (n < unit.buffer_size && unit.buffer[n - 1] != line_feed) {
        unit.buffer[n] = line_feed;
        unit.last = n;
    }
}

// Takes the next character of the record into `c`; false (and the byte left in the
// record) at a record end.
bool take_character(transfer& on, char& c)
{
    int next = fetch_character(on);
    if (is_record_end(next)) {
        put_back(on);
        return false;
    }
    c = static_cast<char>(next);
    return true;
}

} // namespace

void begin_console_read(transfer& on)
{
    unit_record& unit = *on.unit;
    if (!unit.state.line_end_pending)
        return;
    // Only a console unit shared with output owes a line end; it owes it to output.
    if (!unit.state.control_done && unit.output)
        write_console_bytes(on, *unit.output, "\r\n", 2);
    unit.state.control_done = false;
    unit.last = -1;
    unit.position = 0;
}

int fetch_character(transfer& on)
{
    unit_record& unit = *on.unit;
    if (unit.position > unit.last)
        read_record(on);
    return static_cast<unsigned char>(unit.buffer[unit.position++]);
}

void put_back(transfer& on)
{
    if (on.unit->position > 0)
        --on.unit->position;
}

std::string_view bytes_in_hand(const transfer& on)
{
    const unit_record& unit = *on.unit;
    if (unit.position > unit.last)
        return {};
    return {unit.buffer.get() + unit.position,
            static_cast<std::size_t>(unit.last - unit.position + 1)};
}

void skip_bytes(transfer& on, int count) { on.unit->position += count; }

// Out of line, so that the usual end saves no registers for it.
[[gnu::noinline]] void finish_record_general(transfer& on)
{
    unit_record& unit = *on.unit;
    if (unit.input_is_device) {
        if (unit.position == 0 && unit.last < 0)
            read_record(on);
        unit.last = -1;
        unit.position = 0;
    } else {
        while (fetch_character(on) != line_feed) {
        }
    }
    unit.state.line_end_pending = false;
}

// The usual end, the LF next in hand from redirected input, is taken at once.
void finish_record(transfer& on)
{
    unit_record& unit = *on.unit;
    if (!unit.input_is_device && unit.position <= unit.last &&
        unit.buffer[static_cast<std::size_t>(unit.position)] == line_feed) {
        ++unit.position;
        unit.state.line_end_pending = false;
        return;
    }
    finish_record_general(on);
}

// Out of line, so that the usual field saves no registers for it.
[[gnu::noinline]] void a_input_general(transfer& on, int w, char* text, int n)
{
    n = std::max(n, 0);
    int stored = 0;
    bool record_ended = false;
    char c = 0;
    for (int skipped = 0; skipped < w - n && !record_ended; ++skipped)
        record_ended = !take_character(on, c);
    int wanted = std::min(w, n);
    while (!record_ended && stored < wanted) {
        if (take_character(on, c))
            text[stored++] = c;
        else
            record_ended = true;
    }
    std::fill(text + stored, text + n, ' ');
}

// The usual field, of a short text no narrower than it, lies in hand up to its width or
// to a record end: it is copied at once, with fixed-size moves.
void a_input(transfer& on, int w, char* text, int n)
{
    n = std::max(n, 0);
    const unit_record& unit = *on.unit;
    if (w > 0 && w <= n && n <= 16 && unit.position <= unit.last) {
        const char* bytes = unit.buffer.get() + unit.position;
        int field = std::min(w, unit.last - unit.position + 1);
        int taken = 0;
        while (taken < field && !is_record_end(bytes[taken]))
            ++taken;
        if (taken < field || taken == w) {
            static constexpr char sixteen_blanks[] = "                ";
            copy_short(text, sixteen_blanks, n);
            copy_short(text, bytes, taken);
            skip_bytes(on, taken);
            return;
        }
    }
    a_input_general(on, w, text, n);
}

} // namespace recio
