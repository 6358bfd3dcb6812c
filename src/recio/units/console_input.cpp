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

// One read request into the buffer from index `from`; 0 at end of input.
int read_request(transfer& on, int from)
{
    unit_record& unit = *on.unit;
    long got = unit.input->read_some(unit.buffer + from,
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
    const char* bytes = unit.buffer;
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

std::string_view record_in_hand(transfer& on)
{
    unit_record& unit = *on.unit;
    if (unit.position > unit.last)
        read_record(on);
    return {unit.buffer + unit.position, static_cast<std::size_t>(unit.last - unit.position + 1)};
}

void take_from_record(transfer& on, int count) { on.unit->position += count; }

// On a terminal the rest of the line goes (a line is read when none was); from
// redirected input everything up to and including the next LF, however many reads
// away, and what follows stays. The usual end, that LF next in hand, is taken before
// anything else: the rest needs a frame for its reads.
void finish_record(transfer& on)
{
    unit_record& unit = *on.unit;
    if (!unit.input_is_device && unit.position <= unit.last &&
        unit.buffer[unit.position] == line_feed) {
        ++unit.position;
        unit.state.line_end_pending = false;
        return;
    }
    if (unit.input_is_device) {
        if (unit.position == 0 && unit.last < 0)
            read_record(on);
        unit.last = -1;
        unit.position = 0;
    } else {
        for (;;) {
            std::string_view bytes = record_in_hand(on);
            std::size_t n = 0;
            while (n < bytes.size() && bytes[n] != line_feed)
                ++n;
            if (n < bytes.size()) {
                take_from_record(on, static_cast<int>(n + 1));
                break;
            }
            take_from_record(on, static_cast<int>(n));
        }
    }
    unit.state.line_end_pending = false;
}

} // namespace recio
