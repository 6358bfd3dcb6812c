/*
 * Keeps the records for the console and for connected units. Setup builds one or two console
 * records, held apart from the table, and empties the table; it must run before the console
 * accessors, which dereference what it made. Connecting moves a record's ownership into a table
 * slot, lookups lend plain pointers to it, and disconnecting hands ownership back. The interrupt
 * path walks the same slots to write out finished records.
 */
#include "recio/unit.hpp"

#include <utility>

namespace recio {

namespace {

struct unit_table {
    unit_record* slots[unit_table_size] = {};
};

unit_table table;
std::unique_ptr<unit_record> console_in;
std::unique_ptr<unit_record> console_out; // empty when the console unit is shared
bool input_is_device = false;

} // namespace

std::unique_ptr<unit_record> make_console_record(int handle)
{
    auto unit = std::make_unique<unit_record>();
    unit->name = "CON";
    unit->handle = handle;
    unit->kind = unit_kind::console;
    unit->buffer = std::make_unique<char[]>(console_buffer_size);
    unit->buffer_size = console_buffer_size;
    unit->last = -1;
    unit->record_length = console_buffer_size;
    unit->carriage_control = carriage_mode::interpreted;
    unit->number = console_unit;
    return unit;
}

std::unique_ptr<unit_record> make_file_record(int number, int handle, std::string name,
                                              bool writing_at_end)
{
    auto unit = std::make_unique<unit_record>();
    unit->name = std::move(name);
    unit->handle = handle;
    unit->kind = unit_kind::file;
    unit->state.writing_at_end = writing_at_end;
    unit->buffer = std::make_unique<char[]>(file_buffer_size);
    unit->buffer_size = file_buffer_size;
    unit->last = file_buffer_size - 1;
    unit->record_length = file_buffer_size;
    unit->carriage_control = carriage_mode::as_is;
    unit->number = number;
    // Lets save_finished_records switch this descriptor to non-blocking; console records keep the
    // default false.
    unit->owns_handle = true;
    return unit;
}

void setup_console_units()
{
    for (auto*& slot : table.slots) {
        delete slot;
        slot = nullptr;
    }
    input_is_device = platform::is_char_device(platform::stdin_fd);
    // One record serves both directions only when both are devices: with a terminal as input and
    // output sent to a file, two are made.
    bool shared = input_is_device && platform::is_char_device(platform::stdout_fd);
    console_in = make_console_record(platform::stdin_fd);
    console_out = shared ? nullptr : make_console_record(platform::stdout_fd);
}

unit_record& console_input_unit() { return *console_in; }
unit_record& console_output_unit() { return console_out ? *console_out : *console_in; }
bool console_shared() { return !console_out; }
bool console_input_is_device() { return input_is_device; }

unit_record* find_unit(int number)
{
    // Disconnecting leaves gaps, so an empty slot is skipped and does not end the search.
    for (auto* unit : table.slots)
        if (unit && unit->number == number)
            return unit;
    return nullptr;
}

// The index is not checked: it must be 0 to 60. A free slot gives nullptr.
unit_record* unit_in_slot(int slot) { return table.slots[slot]; }

// Numbers are not compared, so a duplicate would sit hidden behind the earlier slot. When the
// table is full, the record is destroyed with the parameter.
bool connect_unit(std::unique_ptr<unit_record> unit)
{
    for (auto*& slot : table.slots) {
        if (!slot) {
            slot = unit.release();
            return true;
        }
    }
    return false;
}

std::unique_ptr<unit_record> disconnect_unit(int number)
{
    for (auto*& slot : table.slots) {
        if (slot && slot->number == number) {
            std::unique_ptr<unit_record> unit(slot);
            slot = nullptr;
            return unit;
        }
    }
    return nullptr;
}

void save_finished_records() noexcept
{
    for (auto* unit : table.slots) {
        if (!unit || unit->kind != unit_kind::file || unit->complete_end <= 0)
            continue;
        if (!unit->state.writing_at_end)
            continue;
        // The process ends next, so its own descriptor need not wait for a file that
        // takes nothing (a FIFO nobody reads): what it cannot take now is lost.
        if (unit->owns_handle)
            platform::stop_blocking(unit->handle);
        (void)platform::write_all(unit->handle, unit->buffer.get(),
                                  static_cast<std::size_t>(unit->complete_end));
        // A second call then skips this unit and does not write the same records twice.
        unit->complete_end = 0;
        unit->position = 0;
    }
}

} // namespace recio
