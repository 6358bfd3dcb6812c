// The items of a results-file data record, for the formatted statement that edits it
// (a recio::record_format of solar::data_format): the same editor and format texts as
// the dialogue's, so the bytes agree to the last one.
#pragma once

#include "recio/io_state.hpp"
#include "solar/record_fields.hpp"

#include <array>

namespace table {

// The ten items in the order of the data format text. The text item refers to
// `record`'s tracking code, which must outlive the array.
inline std::array<recio::item_value, 10> record_items(const solar::record_fields& record)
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
