// Units: the console unit(s), file units, and the table that holds connections.
#pragma once

#include "platform/fd.hpp"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

namespace recio {

inline constexpr int console_unit = INT_MIN; // the unit written * in a statement
inline constexpr int unit_table_size = 61;
inline constexpr int console_buffer_size = 132;
inline constexpr int file_buffer_size = 1024;

enum class unit_kind : int { console = 1, file = 3 };
enum class carriage_mode { interpreted, as_is };

struct unit_flags {
    bool data_pending = false;
    bool control_done = false;
    bool line_end_pending = false;
    bool writing_at_end = false;
    bool end_of_file = false;
};

struct unit_record {
    std::string name;
    int handle = -1;
    unit_kind kind = unit_kind::console;
    unit_flags state;
    std::unique_ptr<char[]> buffer;
    int position = 0;
    int last = -1;
    int buffer_size = 0;
    int record_length = 0;
    carriage_mode carriage_control = carriage_mode::interpreted;
    bool delimited = false;

    // Connection details.
    int number = console_unit;
    platform::open_action action = platform::open_action::read_write;
    bool keep_on_close = true;
    bool owns_handle = false;       // standard handles are never closed
    bool cut_on_first_write = true; // only regular files are cut
    long long file_offset = 0;      // bytes already handed to the file
    int complete_end = 0;           // buffer bytes that hold finished records
    int error_number = 0;           // the last error raised on this unit
};

// Creates the console unit, or two of them when standard input and output are
// not both character devices. Empties the unit table.
void setup_console_units();
unit_record& console_input_unit();
unit_record& console_output_unit();
bool console_shared();
// Whether standard input is a character device. Asked once at set-up: the program
// never changes what standard input is.
bool console_input_is_device();

std::unique_ptr<unit_record> make_console_record(int handle);
// A formatted sequential file unit (kind 3, as_is) on an open descriptor.
std::unique_ptr<unit_record> make_file_record(int number, int handle, std::string name,
                                              bool writing_at_end);

// The unit table. find_unit gives nullptr for a unit that is not connected.
unit_record* find_unit(int number);
unit_record* unit_in_slot(int slot);
// Takes the first free slot; false when the table is full.
bool connect_unit(std::unique_ptr<unit_record> unit);
std::unique_ptr<unit_record> disconnect_unit(int number);

// Writes the finished records of every file unit. Async-signal-safe: called from
// the interrupt handler, which then ends the process.
void save_finished_records() noexcept;

} // namespace recio
