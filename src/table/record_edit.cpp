// The bridge from solar-table to the record editor. The editor is reached through
// an I/O statement on a file unit, as the dialogue reaches it: this file keeps one
// file unit connected to a memory file for the whole run and takes the statement's
// bytes back out of the unit. It is the only place that knows this; once the
// record layer edits a statement straight into memory, edit_record calls that
// instead and nothing else changes.
#include "table/record_edit.hpp"

#include "recio/records.hpp"
#include "recio/statement.hpp"
#include "recio/unit.hpp"

#include <cerrno>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace table {

namespace {

// The results file's unit number, as in the dialogue; solar-table connects no other.
constexpr int edit_unit = 4;

// Connects the unit on first use. The memory file receives a statement's bytes only
// when they overflow the unit's 1024-byte buffer.
recio::unit_record& memory_unit()
{
    if (recio::unit_record* unit = recio::find_unit(edit_unit))
        return *unit;
    int handle = memfd_create("solar-table records", MFD_CLOEXEC);
    if (handle < 0)
        throw std::system_error(errno, std::generic_category(), "memory file for records");
    // Positioned at its end from the start: a memory file is never cut at a first write.
    auto unit = recio::make_file_record(edit_unit, handle, "records", true);
    recio::unit_record& record = *unit;
    if (!recio::connect_unit(std::move(unit))) {
        close(handle);
        throw std::system_error(EMFILE, std::generic_category(), "unit for records");
    }
    return record;
}

// Appends what the memory file received, then empties it.
void take_overflow(recio::unit_record& unit, std::string& bytes)
{
    if (unit.file_offset == 0)
        return;
    auto size = static_cast<std::size_t>(unit.file_offset);
    std::size_t at = bytes.size();
    bytes.resize(at + size);
    for (std::size_t done = 0; done < size;) {
        ssize_t got =
            pread(unit.handle, bytes.data() + at + done, size - done, static_cast<off_t>(done));
        if (got <= 0 && errno != EINTR)
            throw std::system_error(got < 0 ? errno : EIO, std::generic_category(),
                                    "memory file for records");
        done += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    if (ftruncate(unit.handle, 0) != 0 || lseek(unit.handle, 0, SEEK_SET) != 0)
        throw std::system_error(errno, std::generic_category(), "memory file for records");
    unit.file_offset = 0;
}

// The unit's buffer holds the rest of the statement's bytes: take them and leave
// the unit empty for the next statement.
void take_buffer(recio::unit_record& unit, std::string& bytes)
{
    bytes.append(unit.buffer.get(), static_cast<std::size_t>(unit.position));
    unit.position = 0;
    unit.complete_end = 0;
    unit.state.data_pending = false;
}

void add_item(const field& item)
{
    if (const auto* text = std::get_if<std::string_view>(&item))
        recio::write_text_item(text->data(), static_cast<int>(text->size()));
    else if (const auto* real = std::get_if<float>(&item))
        recio::write_real4_item(*real);
    else
        recio::write_int4_item(std::get<std::int32_t>(item));
}

} // namespace

std::string edit_record(std::string_view format_text, std::span<const field> fields)
{
    recio::unit_record& unit = memory_unit();
    std::string bytes;
    try {
        recio::begin_write(edit_unit, format_text);
        for (const field& item : fields)
            add_item(item);
        recio::end_write();
    } catch (...) {
        recio::abandon_statements();
        unit.position = 0;
        unit.file_offset = 0;
        throw;
    }
    take_overflow(unit, bytes);
    take_buffer(unit, bytes);
    return bytes;
}

std::array<field, 10> record_items(const solar::record_fields& record)
{
    return {std::string_view(record.tracking_code, solar::code_text_length),
            record.latitude,
            record.day_number,
            record.solar_time,
            record.slope,
            record.surface_azimuth,
            record.incidence_angle,
            record.day_length,
            record.zenith_angle,
            record.rb_ratio};
}

} // namespace table
