/*
 * Runs a console session that computes solar angles and logs each accepted calculation to a
 * results file. After the banner, run connects the file once, then loops: the answers go into the
 * caller's dialogue_state, inputs copies them into an input_set, and the computed results go to
 * the file and then to the console. Since the state outlives each pass, old answers carry over.
 * The file must be connected before the first record and is closed only when the user declines
 * another pass.
 */
#include "app/dialogue.hpp"

#include "recio/statement.hpp"
#include "runtime/fixed_text.hpp"
#include "solar/geometry.hpp"
#include "solar/record_fields.hpp"
#include "solar/results_layout.hpp"

#include <cstdint>
#include <string_view>

namespace app {

namespace {

// The open, the header, the records and the close all have to name this same unit.
constexpr int results_unit = 4;

constexpr std::string_view banner[] = {
    "+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++",
    "\t\t\t\t\t\t\t\t\t",
    "\t\t\tSOLAR ANGLES PROGRAM\t\t\t",
    "\t\t\t--------------------",
    " This program evaluates:   ",
    "1- Solar ray incident angle at any surface ",
    "2- Dayligth hours (day length)\t   ",
    "3- Zenith angle",
    "4- Ratio of radiation on tilted surface to that on horizonl plane",
    "\t\t\t\t\t\t\t\t\t",
    " Designed by\t\t\t\t\t\t\t",
    "\t\t\t\t\t   \t\t\t\t",
    " Dr. VELKORANT \t\t\t\t\t\t",
    " The Brennholt University",
    "+++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++",
    "",
    "Enter results file name ",
};
// Tabs and trailing blanks are hard to see in an editor, so a changed length stops the build.
// banner[11], for example, is five tabs, three blanks and four tabs: 12 characters.
static_assert(banner[0].size() == 67 && banner[2].size() == 26 && banner[6].size() == 34 &&
              banner[10].size() == 19 && banner[11].size() == 12 && banner[12].size() == 21);

// Blank items alternate with the titles to space the columns. The five titles stand in the same
// order as the numbers in show_results, so the two lists must change together.
constexpr recio::item_value heading[] = {
    "         ", "slope",    "        ",   "Theta",     "        ",
    "day hours", "        ", "Zenith ang", "         ", " Rb ",
};

// One dialogue run: its I/O and its variables.
struct dialogue {
    recio::io_state& io;
    dialogue_state& state;

    void say(std::string_view text)
    {
        const recio::item_value line[] = {text};
        recio::write_statement(io, recio::console_unit, line);
    }

    // The width in the format equals text_length; change both together. A short answer such as
    // "fix" is filled up with 12 blanks.
    void read_text(fixed_text& text)
    {
        recio::begin_read(io, recio::console_unit, "(A15)");
        recio::read_text_item(io, text.chars, text_length);
        recio::end_read(io);
    }

    void read_real(float& value)
    {
        recio::begin_read(io, recio::console_unit);
        recio::read_real4_item(io, value);
        recio::end_read(io);
    }

    void connect_results_file()
    {
        read_text(state.results_file_name);
        recio::open_unit(io, results_unit, state.results_file_name.chars, text_length);
        // A write with no items puts out only the literal text of the format, here the column
        // header. It happens once per run, ahead of every record.
        recio::begin_write(io, results_unit, solar::header_format);
        recio::end_write(io);
        say("");
    }

    void read_inputs()
    {
        say("Enter the code of tracking axis");
        say("ns- for tracking around north south axis");
        say("ew- for tracking around east west axis");
        say("fix- for fixed surface");
        read_text(state.tracking_code);
        say("Enter latitude angle");
        read_real(state.latitude);
        say("Enter number of day");
        read_real(state.day_number);
        if (runtime::same_fixed_text(state.tracking_code.view(), "fix")) {
            say("Enter surface tilt angle");
            read_real(state.slope);
            say("Enter surface azimuth angle: east -ve, west +ve");
            read_real(state.surface_azimuth);
        } else {
            // Any other code, even an invalid one, clears both angles. A null answer in a later
            // "fix" pass therefore gives 0, not the tilt typed before this pass.
            state.slope = 0;
            state.surface_azimuth = 0;
        }
        say("Enter the time in 24 hours scale");
        read_real(state.solar_time);
    }

    solar::input_set inputs() const
    {
        solar::input_set input;
        // The code is classified only after all the questions are answered; an unusable one shows
        // up later as results that are not accepted.
        input.code = solar::classify_code(state.tracking_code.view());
        input.latitude = state.latitude;
        input.day_number = state.day_number;
        input.slope_degrees = state.slope;
        input.azimuth_degrees = state.surface_azimuth;
        input.solar_time = state.solar_time;
        return input;
    }

    void write_results_record(const solar::record_fields& fields)
    {
        recio::write_statement(io, results_unit, solar::data_format, solar::record_items(fields));
    }

    void show_results(const solar::results& r)
    {
        recio::write_statement(io, recio::console_unit, heading);

        // The three angles are converted for display with the factor carried in r, while day
        // length and Rb go out unchanged.
        const recio::item_value numbers[] = {
            solar::display_degrees(r.slope, r.deg_to_rad),
            solar::display_degrees(r.incidence_angle, r.deg_to_rad),
            r.day_length,
            solar::display_degrees(r.zenith_angle, r.deg_to_rad),
            r.rb_ratio,
        };
        recio::write_statement(io, recio::console_unit, numbers);
    }

    bool ask_to_repeat()
    {
        say("");
        say("Do you want to repeat the calculations ?");
        say(" print -y- for yes, -n- for no");
        read_text(state.repeat_answer);
        // The whole blank-filled text is compared, so "yes" ends the run just as "n" does.
        return runtime::same_fixed_text(state.repeat_answer.view(), "y");
    }

    int run()
    {
        for (std::string_view text : banner)
            say(text);
        connect_results_file();
        for (;;) {
            read_inputs();
            solar::input_set input = inputs();
            solar::results results = solar::compute(input);
            if (!results.accepted) {
                say("WRONG CHOICE");
                // Goes straight back to the first question: no record is written, nothing is shown
                // and the repeat question is skipped. The answers already given stay in state.
                continue;
            }
            write_results_record(
                solar::make_record_fields(state.tracking_code.view(), input, results));
            show_results(results);
            if (!ask_to_repeat())
                break;
        }
        recio::close_unit(io, results_unit);
        return 0;
    }
};

} // namespace

// The temporary holds only references, so the answers stay in the caller's state after it is gone.
int run_dialogue(recio::io_state& io, dialogue_state& state) { return dialogue{io, state}.run(); }

} // namespace app
