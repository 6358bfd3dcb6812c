#include "recio/units/connect.hpp"

#include "platform/fd.hpp"
#include "recio/units/console_input.hpp"
#include "recio/units/records.hpp"
#include "runtime/characters.hpp"
#include "runtime/errors.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace recio {

namespace {

constexpr int name_limit = name_buffer_size - 1;

using name_text = char[name_buffer_size];

// One OPEN statement: the units it connects into and its transfer, whose failures
// name the name working buffer.
struct connection {
    unit_state& units;
    transfer on;
};

// True when a zero byte ended the copy early.
bool copy_name(name_text& name_buffer, const char* text, std::size_t length)
{
    length = std::min(length, static_cast<std::size_t>(name_limit));
    std::size_t count = 0;
    while (count < length && text[count] != '\0') {
        name_buffer[count] = text[count];
        ++count;
    }
    name_buffer[count] = '\0';
    return count < length;
}

// No file name can hold a zero byte: taking the part before it would make a file the
// user never named.
void refuse_zero_byte(const connection& open, bool held)
{
    if (held)
        transfer_error(open.on, 6412, "the name holds a zero byte after what is shown");
}

// Only the space counts as a blank here.
void trim_name(name_text& name_buffer)
{
    std::string_view name(name_buffer);
    std::size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        name_buffer[0] = '\0';
        return;
    }
    std::size_t count = name.find_last_not_of(' ') + 1 - first;
    std::memmove(name_buffer, name_buffer + first, count);
    name_buffer[count] = '\0';
}

using runtime::upper;

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return upper(x) == upper(y); });
}

struct device_entry {
    std::string_view name;
    device_kind kind;
};

// The ports and printers have no device here; they are refused as missing.
constexpr device_entry devices[] = {
    {"CON", device_kind::standard_output},
    {"USER", device_kind::standard_output},
    {"ERR", device_kind::standard_error},
    {"NUL", device_kind::null_device},
    {"PRN", device_kind::port},
    {"AUX", device_kind::port},
    {"LINE", device_kind::port},
    {"COM1", device_kind::port},
    {"COM2", device_kind::port},
    {"COM3", device_kind::port},
    {"COM4", device_kind::port},
    {"LPT1", device_kind::port},
    {"LPT2", device_kind::port},
    {"LPT3", device_kind::port},
    {"LPT4", device_kind::port},
};

constexpr const char* null_device_path = "/dev/null";

// ---- the blank name ----

void write_prompt(connection& open, int unit)
{
    std::string prompt = "File name missing or blank - please enter file name\r\nUNIT ";
    unsigned magnitude = unit < 0 ? 0u - static_cast<unsigned>(unit) : static_cast<unsigned>(unit);
    char digits[16];
    prompt.append(digits, std::to_chars(digits, digits + sizeof digits, magnitude).ptr);
    prompt += "? ";
    write_console_bytes(open.on, *console_output_unit(open.units).output, prompt.data(),
                        static_cast<int>(prompt.size()));
}

// One read gives one typed line; its line end is dropped. A read that gives nothing
// means standard input stays at its end, so asking again would never end.
void read_terminal_line(connection& open)
{
    char line[name_buffer_size];
    long got = console_input_unit(open.units).input->read_some(line, sizeof line);
    if (got < 0)
        transfer_error(open.on, 6500, std::strerror(static_cast<int>(-got)));
    if (got == 0)
        transfer_error(open.on, 6501);
    if (line[got - 1] == '\n') {
        --got;
        if (got > 0 && line[got - 1] == '\r')
            --got;
    }
    refuse_zero_byte(open, copy_name(open.units.name_buffer, line, static_cast<std::size_t>(got)));
}

// End of input or a failed read while the name is read is an OPEN error naming what
// the name working buffer holds: nothing.
void read_redirected_line(connection& open)
{
    transfer reading = open.on;
    reading.unit = &console_input_unit(open.units);
    char line[name_limit];
    std::size_t count = 0;
    for (;;) {
        std::string_view bytes = record_in_hand(reading);
        std::size_t n = 0;
        while (n < bytes.size() && bytes[n] != '\r' && bytes[n] != '\n')
            ++n;
        std::size_t kept = std::min(n, static_cast<std::size_t>(name_limit) - count);
        std::memcpy(line + count, bytes.data(), kept);
        count += kept;
        if (n == bytes.size()) {
            take_from_record(reading, static_cast<int>(n));
            continue;
        }
        take_from_record(reading, static_cast<int>(n + 1));
        if (bytes[n] == '\r') { // and the byte after it, whatever it is
            (void)record_in_hand(reading);
            take_from_record(reading, 1);
        }
        break;
    }
    refuse_zero_byte(open, copy_name(open.units.name_buffer, line, count));
}

void take_blank_name(connection& open, int unit)
{
    unit_state& units = open.units;
    if (const std::string* argument = take_next_argument(units))
        refuse_zero_byte(
            open, take_name(units.name_buffer, argument->data(),
                            static_cast<int>(std::min<std::size_t>(argument->size(), INT_MAX))));
    else if (console_output_unit(units).state.line_end_pending)
        write_console_bytes(open.on, *console_output_unit(units).output, "\r\n", 2);
    while (units.name_buffer[0] == '\0') {
        write_prompt(open, unit);
        if (console_input_unit(units).input_is_device)
            read_terminal_line(open);
        else
            read_redirected_line(open);
        trim_name(units.name_buffer);
    }
}

// ---- opening ----

struct open_failure {
    int error;
    int number;
    bool explained; // the system's words are added: the cause has no number of its own
};

constexpr open_failure open_failures[] = {
    {ENOENT, 6416, false},
    {ENOTDIR, 6416, false},
    {EACCES, 6414, false},
    {EPERM, 6414, false},
    {EROFS, 6414, false},
    {EISDIR, 6414, false},
    {EEXIST, 6415, false},
    {EINVAL, 6412, false},
    {ENAMETOOLONG, 6412, false},
    {EMFILE, 6417, false},
    {ENFILE, 6417, false},
    // A device file with no device behind it is a missing device.
    {ENXIO, 6416, true},
    {ENODEV, 6416, true},
    // In use or locked by another process.
    {ETXTBSY, 6414, true},
    {EBUSY, 6414, true},
    {EAGAIN, 6414, true},
    // A name the system cannot resolve or a file it cannot represent.
    {ELOOP, 6412, true},
    {EOVERFLOW, 6412, true},
    {EFBIG, 6412, true},
    // Creating the file needs room that is not there.
    {ENOSPC, 6422, true},
    {EDQUOT, 6422, true},
};

[[noreturn]] void raise_open_failure(const connection& open, int error)
{
    if (error == ENOMEM)
        runtime::raise_error(6700, runtime::statement_kind::none, {});
    for (const open_failure& failure : open_failures) {
        if (failure.error == error)
            transfer_error(open.on, failure.number, failure.explained ? std::strerror(error) : "");
    }
    // Anything else: the system refused the request as it was put.
    transfer_error(open.on, 6412, std::strerror(error));
}

// Read-write, then read-only, then write-only; the first that succeeds fixes the action.
int open_with_fallback(const char* name, bool create, platform::open_action& action)
{
    constexpr platform::open_action attempts[] = {platform::open_action::read_write,
                                                  platform::open_action::read_only,
                                                  platform::open_action::write_only};
    int result = -EINVAL;
    for (platform::open_action attempt : attempts) {
        result = platform::open_file(name, attempt, create);
        if (result >= 0) {
            action = attempt;
            return result;
        }
    }
    return result;
}

// For writing only, so that the open waits for a reader (a signal ends the wait) and
// the records reach it: opened read-write, the program would be the FIFO's only reader,
// nothing would wait and every record would vanish at the close.
int open_fifo(const char* name, platform::open_action& action)
{
    action = platform::open_action::write_only;
    return platform::open_file(name, action, false);
}

// A name of the file the program's standard output or error already writes
// (/dev/stdout, or the log the shell appends it to): opened anew and cut, it would lose
// what the file held, and the console's text and the records would overwrite each other.
// Such a file is written in place through the standard descriptor instead, as CON and
// ERR are: never cut, never closed, its records after the console text written before.
sink* standard_sink_for(unit_state& units, int handle)
{
    if (platform::same_regular_file(handle, platform::stdout_fd))
        return console_output_unit(units).output;
    if (platform::same_regular_file(handle, platform::stderr_fd))
        return units.standard_error;
    return nullptr;
}

bool table_has_room(const unit_state& units)
{
    for (const auto& slot : units.slots)
        if (!slot)
            return true;
    return false;
}

// The unit owns the descriptor it was opened on from here on.
void own_descriptor(unit_record& record, int handle)
{
    record.owned_output = std::make_unique<descriptor_sink>(handle, true);
    record.output = record.owned_output.get();
}

void attach(connection& open, std::unique_ptr<unit_record> record)
{
    if (!table_has_room(open.units)) {
        if (record->owned_output)
            (void)record->owned_output->close();
        transfer_error(open.on, 6418);
    }
    connect_unit(open.units, std::move(record));
}

void connect_file(connection& open, int number)
{
    const char* name = open.units.name_buffer;
    auto record = make_file_record(number, nullptr, name, false);
    platform::name_kind found = platform::kind_of_name(name);
    bool create = found == platform::name_kind::missing;
    int handle = found == platform::name_kind::fifo
                     ? open_fifo(name, record->action)
                     : open_with_fallback(name, create, record->action);
    if (handle < 0)
        raise_open_failure(open, -handle);
    // A directory opens read-only here; it is no file to write.
    if (platform::is_directory(handle)) {
        (void)platform::close_file(handle);
        transfer_error(open.on, 6414);
    }
    if (sink* standard = standard_sink_for(open.units, handle)) {
        (void)platform::close_file(handle);
        record->output = standard;
        record->after_console_text = standard == console_output_unit(open.units).output;
        record->state.writing_at_end = true;
        record->cut_on_first_write = false;
    } else {
        record->state.writing_at_end = create;
        // A FIFO or a device named by its path is written as it is, never cut.
        record->cut_on_first_write = platform::is_regular_file(handle);
        own_descriptor(*record, handle);
    }
    attach(open, std::move(record));
}

void connect_device(connection& open, int number, device_kind device)
{
    unit_state& units = open.units;
    if (device == device_kind::port)
        transfer_error(open.on, 6416);
    auto record = make_console_record(device == device_kind::standard_error
                                          ? units.standard_error
                                          : console_output_unit(units).output);
    record->name = units.name_buffer;
    record->number = number;
    record->action = platform::open_action::write_only;
    if (device == device_kind::null_device) {
        int handle = open_with_fallback(null_device_path, false, record->action);
        if (handle < 0)
            raise_open_failure(open, -handle);
        own_descriptor(*record, handle);
    }
    attach(open, std::move(record));
}

} // namespace

bool take_name(char (&name_buffer)[name_buffer_size], const char* text, int length)
{
    bool held_zero = copy_name(name_buffer, text, static_cast<std::size_t>(std::max(length, 0)));
    trim_name(name_buffer);
    return held_zero;
}

device_kind resolve_device_name(char (&name_buffer)[name_buffer_size])
{
    if (same_ignoring_case(name_buffer, "USER"))
        std::strcpy(name_buffer, "CON");
    std::string_view name(name_buffer);
    std::size_t stop = name.rfind('.');
    bool has_extension = stop != std::string_view::npos && stop + 1 < name.size();
    // With an extension, a name starting with E, L or U is a file: "ERR.txt", "LPT1.txt".
    if (has_extension && (upper(name[0]) == 'E' || upper(name[0]) == 'L' || upper(name[0]) == 'U'))
        return device_kind::none;
    std::string_view base = name.substr(0, stop);
    for (const device_entry& entry : devices) {
        if (same_ignoring_case(base, entry.name)) {
            name_buffer[base.size()] = '\0';
            return entry.kind;
        }
    }
    return device_kind::none;
}

void open_unit(unit_state& units, int unit, const char* file_text, int length)
{
    connection open{units, start_transfer(runtime::statement_kind::open, nullptr, &units)};
    open.on.open_name = units.name_buffer;
    refuse_zero_byte(open, take_name(units.name_buffer, file_text, length));
    if (unit < -32767 || unit > 32767)
        transfer_error(open.on, 6314);
    if (units.name_buffer[0] == '\0')
        take_blank_name(open, unit);
    device_kind device = resolve_device_name(units.name_buffer);
    // A unit connected already gives up its old connection first.
    close_unit(units, unit);
    if (!table_has_room(units))
        transfer_error(open.on, 6418);
    if (device == device_kind::none)
        connect_file(open, unit);
    else
        connect_device(open, unit, device);
}

} // namespace recio
