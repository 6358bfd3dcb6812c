// Units: the unit record, the console unit(s), and the table that holds connections.
#pragma once

#include "platform/fd.hpp"
#include "recio/units/sink.hpp"
#include "runtime/errors.hpp"

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace recio {

inline constexpr int console_unit = INT_MIN; // the unit written * in a statement
inline constexpr int unit_table_size = 61;
inline constexpr int console_buffer_size = 132;
inline constexpr int file_buffer_size = 1024;
inline constexpr int name_buffer_size = 260;

enum class unit_kind : int { console = 1, file = 3 };
enum class carriage_mode { interpreted, as_is };

struct unit_flags {
    bool control_done = false;
    bool line_end_pending = false;
    bool writing_at_end = false;
    bool end_of_file = false;
};

struct unit_record {
    std::string name;
    sink* output = nullptr;             // where the unit's records go (its handle, when writing)
    source* input = nullptr;            // the console's input (its handle, when reading)
    bool input_is_device = false;       // the input is a terminal or another character device
    std::unique_ptr<sink> owned_output; // a connection's own descriptor, closed with the unit
    unit_kind kind = unit_kind::console;
    unit_flags state;
    // The buffer's state is the record layer's (records.hpp, console_input.hpp): only it
    // writes the buffer, the position, complete_end and the state flags.
    std::unique_ptr<char[]> storage; // the unit's own buffer
    char* buffer = nullptr;          // where records are made: storage, or a caller's block
    int position = 0;
    int last = -1;
    int buffer_size = 0;
    carriage_mode carriage_control = carriage_mode::interpreted;
    bool in_block = false; // records stay in a caller's block (attach_block)

    // Connection details.
    int number = console_unit;
    platform::open_action action = platform::open_action::read_write;
    bool keep_on_close = true;
    bool cut_on_first_write = true; // only regular files are cut
    // Written in place through the console's own standard output: the line end the
    // console owes goes first, so that a record never joins a prompt's line.
    bool after_console_text = false;
    long long file_offset = 0; // bytes already handed to the file
    long long whole_end = 0;   // of those, the bytes up to the end of the last record
    int complete_end = 0;      // buffer bytes that hold finished records
    int error_number = 0;      // the last error raised on this unit
};

// A console unit (kind 1, interpreted carriage control, 132-byte buffer).
std::unique_ptr<unit_record> make_console_record(sink* output, source* input = nullptr,
                                                 bool input_is_device = false);
// A formatted sequential file unit (kind 3, as_is, 1024-byte buffer) writing to `output`.
std::unique_ptr<unit_record> make_file_record(int number, sink* output, std::string name,
                                              bool writing_at_end);

// The console as start-up finds it: standard input, output and error, and whether
// input and output are character devices.
struct console_setup {
    source* input = nullptr;
    sink* output = nullptr;
    sink* errors = nullptr;
    bool input_is_device = false;
    bool output_is_device = false;
};

// The units of one program: the table of connections, the console unit or units, the
// name working buffer of file connection, and the command line that a blank file name
// consults. A console of two devices gets one shared console unit, otherwise one for
// input and one for output.
struct unit_state {
    explicit unit_state(const console_setup& console, std::vector<std::string> arguments = {});

    std::array<std::unique_ptr<unit_record>, unit_table_size> slots;
    std::unique_ptr<unit_record> console_in;
    std::unique_ptr<unit_record> console_out; // empty when the console unit is shared
    sink* standard_error = nullptr;
    char name_buffer[name_buffer_size] = {};
    std::vector<std::string> arguments;
    std::size_t next_argument = 0;
};

inline unit_record& console_input_unit(unit_state& units) { return *units.console_in; }
inline unit_record& console_output_unit(unit_state& units)
{
    return units.console_out ? *units.console_out : *units.console_in;
}
inline bool console_shared(const unit_state& units) { return !units.console_out; }

// The unit table. find_unit gives nullptr for a unit that is not connected.
unit_record* find_unit(unit_state& units, int number);
// Takes the first free slot; false when the table is full.
bool connect_unit(unit_state& units, std::unique_ptr<unit_record> unit);
std::unique_ptr<unit_record> disconnect_unit(unit_state& units, int number);

// The next command-line argument not yet taken by a blank name, or nullptr.
const std::string* take_next_argument(unit_state& units);

} // namespace recio
