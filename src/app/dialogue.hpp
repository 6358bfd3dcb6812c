// The calculation dialogue: banner, results file, and the calculation loop.
#pragma once

#include "recio/io_state.hpp"

namespace app {

inline constexpr int text_length = 15;

// Fixed-length texts of 15 characters, blank-filled.
struct fixed_text {
    char chars[text_length];

    std::string_view view() const { return {chars, text_length}; }
};

// The dialogue's variables: they keep their values from one pass of the loop to the
// next for the whole run. Tilt and azimuth are kept as typed, in degrees, apart from
// the radian working values, so a null answer keeps what the user last entered.
struct dialogue_state {
    fixed_text results_file_name{};
    fixed_text tracking_code{};
    fixed_text repeat_answer{};
    float latitude = 0;
    float day_number = 0;
    float slope = 0;
    float surface_azimuth = 0;
    float solar_time = 0;
};

// Runs the dialogue on `io` with `state`'s variables; 0 after closing unit 4.
int run_dialogue(recio::io_state& io, dialogue_state& state);

} // namespace app
