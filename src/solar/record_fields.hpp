// The ten items of a results-file data record, in the order the data format text
// edits them: the one mapping from a calculation to its record, for every program
// that writes the results file's records (the dialogue's WRITE, solar-table's
// records), so that their bytes agree to the last one.
#pragma once

#include "recio/items/items.hpp"
#include "solar/geometry.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace solar {

// The tracking code is held as the dialogue reads it: 15 characters, blank-filled.
inline constexpr int code_text_length = 15;

struct record_fields {
    char tracking_code[code_text_length]; // A5 shows its first five characters
    float latitude;                       // degrees, as given
    float day_number;
    float solar_time;      // hours, as given
    float slope;           // degrees, the display value (0 unless "fix")
    float surface_azimuth; // degrees, the display value (0 unless "fix")
    float incidence_angle; // degrees, the display value
    std::int32_t day_length;
    float zenith_angle; // degrees, the display value
    float rb_ratio;
};

// The record of one accepted calculation: `code_text` is the tracking code as typed
// (only its first 15 characters count), `input` what was computed and `r` its results.
record_fields make_record_fields(std::string_view code_text, const input_set& input,
                                 const results& r);

// The ten items for the data format text (results_layout.hpp), as a formatted WRITE
// or a recio::record_format takes them. The text item refers to `record`'s tracking
// code, which must outlive the array.
inline std::array<recio::item_value, 10> record_items(const record_fields& record)
{
    return {std::string_view(record.tracking_code, code_text_length),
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

// The fields that change from one time of a day to the next (the solar time, the
// incidence and zenith angles, Rb), set in a record that make_record_fields made for
// the same input set at another time: the record of `input` and `r`.
void set_time_fields(record_fields& fields, const input_set& input, const results& r);

} // namespace solar
