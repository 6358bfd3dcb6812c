#include "app/dialogue.hpp"

#include "recio/connect.hpp"
#include "recio/records.hpp"
#include "recio/statement.hpp"
#include "solar/geometry.hpp"
#include "solar/results_layout.hpp"

#include <cstdint>
#include <string_view>

namespace app {

namespace {

constexpr int text_length = 15;
constexpr int results_unit = 4;

// Fixed-length texts of 15 characters, blank-filled.
struct fixed_text {
    char chars[text_length];

    std::string_view view() const { return {chars, text_length}; }
};

// The dialogue's variables keep their values from one pass to the next. Tilt and
// azimuth are kept as typed, in degrees, apart from the radian working values, so a
// null answer keeps what the user last entered.
struct dialogue_variables {
    fixed_text results_file_name{};
    fixed_text tracking_code{};
    fixed_text repeat_answer{};
    float latitude = 0;
    float day_number = 0;
    float slope = 0;
    float surface_azimuth = 0;
    float solar_time = 0;
};

dialogue_variables variables;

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
static_assert(banner[0].size() == 67 && banner[2].size() == 26 && banner[6].size() == 34 &&
              banner[10].size() == 19 && banner[11].size() == 12 && banner[12].size() == 21);

constexpr std::string_view heading[] = {
    "         ", "slope",    "        ",   "Theta",     "        ",
    "day hours", "        ", "Zenith ang", "         ", " Rb ",
};

void add_text(std::string_view text)
{
    recio::write_text_item(text.data(), static_cast<int>(text.size()));
}

void say(std::string_view text)
{
    recio::begin_write(recio::console_unit);
    add_text(text);
    recio::end_write();
}

void read_text(fixed_text& text)
{
    recio::begin_read(recio::console_unit, "(A15)");
    recio::read_text_item(text.chars, text_length);
    recio::end_read();
}

void read_real(float& value)
{
    recio::begin_read(recio::console_unit);
    recio::read_real4_item(value);
    recio::end_read();
}

// Blank-padded comparison over the longer of the two.
bool same_text(const fixed_text& text, std::string_view word)
{
    std::string_view chars = text.view();
    if (chars.substr(0, word.size()) != word)
        return false;
    return chars.find_first_not_of(' ', word.size()) == std::string_view::npos;
}

void connect_results_file()
{
    read_text(variables.results_file_name);
    recio::open_unit(results_unit, variables.results_file_name.chars, text_length);
    recio::begin_write(results_unit, solar::header_format);
    recio::end_write();
    say("");
}

void read_inputs()
{
    say("Enter the code of tracking axis");
    say("ns- for tracking around north south axis");
    say("ew- for tracking around east west axis");
    say("fix- for fixed surface");
    read_text(variables.tracking_code);
    say("Enter latitude angle");
    read_real(variables.latitude);
    say("Enter number of day");
    read_real(variables.day_number);
    if (same_text(variables.tracking_code, "fix")) {
        say("Enter surface tilt angle");
        read_real(variables.slope);
        say("Enter surface azimuth angle: east -ve, west +ve");
        read_real(variables.surface_azimuth);
    } else {
        variables.slope = 0;
        variables.surface_azimuth = 0;
    }
    say("Enter the time in 24 hours scale");
    read_real(variables.solar_time);
}

solar::results compute()
{
    solar::input_set input;
    input.code = solar::classify_code(variables.tracking_code.view());
    input.latitude = variables.latitude;
    input.day_number = variables.day_number;
    input.slope_degrees = variables.slope;
    input.azimuth_degrees = variables.surface_azimuth;
    input.solar_time = variables.solar_time;
    return solar::compute(input);
}

void write_results_record(const solar::results& r)
{
    recio::begin_write(results_unit, solar::data_format);
    recio::write_text_item(variables.tracking_code.chars, text_length);
    recio::write_real4_item(variables.latitude);
    recio::write_real4_item(variables.day_number);
    recio::write_real4_item(variables.solar_time);
    recio::write_real4_item(solar::display_degrees(r.slope, r.deg_to_rad));
    recio::write_real4_item(solar::display_degrees(r.surface_azimuth, r.deg_to_rad));
    recio::write_real4_item(solar::display_degrees(r.incidence_angle, r.deg_to_rad));
    recio::write_int4_item(r.day_length);
    recio::write_real4_item(solar::display_degrees(r.zenith_angle, r.deg_to_rad));
    recio::write_real4_item(r.rb_ratio);
    recio::end_write();
}

void show_results(const solar::results& r)
{
    recio::begin_write(recio::console_unit);
    for (std::string_view text : heading)
        add_text(text);
    recio::end_write();

    recio::begin_write(recio::console_unit);
    recio::write_real4_item(solar::display_degrees(r.slope, r.deg_to_rad));
    recio::write_real4_item(solar::display_degrees(r.incidence_angle, r.deg_to_rad));
    recio::write_int4_item(r.day_length);
    recio::write_real4_item(solar::display_degrees(r.zenith_angle, r.deg_to_rad));
    recio::write_real4_item(r.rb_ratio);
    recio::end_write();
}

bool ask_to_repeat()
{
    say("");
    say("Do you want to repeat the calculations ?");
    say(" print -y- for yes, -n- for no");
    read_text(variables.repeat_answer);
    return same_text(variables.repeat_answer, "y");
}

} // namespace

int run_dialogue()
{
    for (std::string_view text : banner)
        say(text);
    connect_results_file();
    for (;;) {
        read_inputs();
        solar::results results = compute();
        if (!results.accepted) {
            say("WRONG CHOICE");
            continue;
        }
        write_results_record(results);
        show_results(results);
        if (!ask_to_repeat())
            break;
    }
    recio::close_unit(results_unit);
    return 0;
}

} // namespace app
