/*
 * Builds unit records and keeps the connected ones in a fixed table of slots. The two makers store
 * plain pointers to the sink and source they are given, while the record owns its buffer through
 * storage. unit_state builds the console units itself and holds them outside the table. Other
 * records enter by connect_unit, are found by number, and leave by disconnect_unit, which hands
 * ownership to the caller.
 */
#include "recio/units/unit.hpp"

#include <utility>

namespace recio {

std::unique_ptr<unit_record> make_console_record(sink* output, source* input, bool input_is_device)
{
    auto unit = std::make_unique<unit_record>();
    unit->name = "CON";
    unit->output = output;
    unit->input = input;
    unit->input_is_device = input_is_device;
    unit->kind = unit_kind::console;
    unit->storage = std::make_unique<char[]>(console_buffer_size);
    unit->buffer = unit->storage.get();
    unit->buffer_size = console_buffer_size;
    unit->last = -1;
    unit->carriage_control = carriage_mode::interpreted;
    unit->number = console_unit;
    return unit;
}

std::unique_ptr<unit_record> make_file_record(int number, sink* output, std::string name,
                                              bool writing_at_end)
{
    auto unit = std::make_unique<unit_record>();
    unit->name = std::move(name);
    unit->output = output;
    unit->kind = unit_kind::file;
    unit->state.writing_at_end = writing_at_end;
    unit->storage = std::make_unique<char[]>(file_buffer_size);
    unit->buffer = unit->storage.get();
    unit->buffer_size = file_buffer_size;
    // The last index of the buffer, 1023, where a console record starts at -1.
    unit->last = file_buffer_size - 1;
    unit->carriage_control = carriage_mode::as_is;
    unit->number = number;
    return unit;
}

unit_state::unit_state(const console_setup& console, std::vector<std::string> arguments)
    : standard_error(console.errors), arguments(std::move(arguments))
{
    bool shared = console.input_is_device && console.output_is_device;
    // When shared, this one record both reads and writes; otherwise it has no output, and
    // console_out, made without an input, does the writing.
    console_in = make_console_record(shared ? console.output : nullptr, console.input,
                                     console.input_is_device);
    if (!shared)
        console_out = make_console_record(console.output);
}

unit_record* find_unit(unit_state& units, int number)
{
    for (auto& unit : units.slots)
        if (unit && unit->number == number)
            return unit.get();
    return nullptr;
}

// Takes the unit by value, so when the table is full the record is destroyed with the call.
// Numbers are not compared: of two equal ones, find_unit gives the one in the lower slot.
bool connect_unit(unit_state& units, std::unique_ptr<unit_record> unit)
{
    for (auto& slot : units.slots) {
        if (!slot) {
            slot = std::move(unit);
            return true;
        }
    }
    return false;
}

std::unique_ptr<unit_record> disconnect_unit(unit_state& units, int number)
{
    // Moving the pointer out leaves the slot empty, so connect_unit can fill it again.
    for (auto& slot : units.slots)
        if (slot && slot->number == number)
            return std::move(slot);
    return nullptr;
}

const std::string* take_next_argument(unit_state& units)
{
    if (units.next_argument >= units.arguments.size())
        return nullptr;
    // Points into the arguments vector, so it holds only while that vector is unchanged.
    return &units.arguments[units.next_argument++];
}

} // namespace recio
