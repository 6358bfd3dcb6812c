/*
 * Builds a results record from one calculation, turning stored radians into display degrees.
 * make_record_fields hands the time-dependent fields to set_time_fields, so a first record and a
 * later update for another time use the same conversions.
 */
#include "solar/record_fields.hpp"

#include <algorithm>

namespace solar {

record_fields make_record_fields(std::string_view code_text, const input_set& input,
                                 const results& r)
{
    record_fields fields{};
    std::fill(std::begin(fields.tracking_code), std::end(fields.tracking_code), ' ');
    // Longer text is cut to fit the array, and shorter text keeps the blanks: "ns" is followed by
    // 13.
    code_text = code_text.substr(0, std::min<std::size_t>(code_text.size(), code_text_length));
    std::copy(code_text.begin(), code_text.end(), fields.tracking_code);
    fields.latitude = input.latitude;
    fields.day_number = input.day_number;
    fields.slope = display_degrees(r.slope, r.deg_to_rad);
    fields.surface_azimuth = display_degrees(r.surface_azimuth, r.deg_to_rad);
    fields.day_length = r.day_length;
    set_time_fields(fields, input, r);
    return fields;
}

void set_time_fields(record_fields& fields, const input_set& input, const results& r)
{
    fields.solar_time = input.solar_time;
    // The divisor is r.deg_to_rad, which is 0 in a default-built results, so r must have been
    // computed.
    fields.incidence_angle = display_degrees(r.incidence_angle, r.deg_to_rad);
    fields.zenith_angle = display_degrees(r.zenith_angle, r.deg_to_rad);
    fields.rb_ratio = r.rb_ratio;
}

} // namespace solar
