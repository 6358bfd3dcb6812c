/*
 * Recognises a command line that asks for a text and prints that text. requested_text picks one of
 * two constants, and print_text writes it directly to the descriptor and turns the outcome into an
 * exit status. An empty view tells the caller to run the dialogue, so neither constant may be
 * empty.
 */
#include "app/usage.hpp"

#include "platform/fd.hpp"

#include <cerrno>
#include <cstring>

#ifndef SOLAR_ANGLES_VERSION
#error "SOLAR_ANGLES_VERSION is set by the build"
#endif

namespace app {

namespace {

// The 15 characters named here repeat text_length, and the list of answers follows the order of
// questions in read_inputs; a change there needs one here.
constexpr std::string_view usage_text =
    "Usage: solar-angles [RESULTS-FILE]\n"
    "  or:  solar-angles --help | --version\n"
    "Angle of incidence, day length, zenith angle and Rb of beam radiation, in a\n"
    "dialogue. It asks for the name of the results file, then for each calculation:\n"
    "\n"
    "  code of tracking axis    ns (plane rotated about a horizontal north-south\n"
    "                           axis), ew (about an east-west axis) or fix (fixed\n"
    "                           surface), in lower case, nothing after it but blanks\n"
    "  latitude angle           degrees, north positive, south negative\n"
    "  number of day            day of the year, 1 is 1 January\n"
    "  surface tilt angle       fix only: degrees from the horizontal\n"
    "  surface azimuth angle    fix only: degrees from due south, east negative,\n"
    "                           west positive (180 faces north)\n"
    "  time in 24 hours scale   solar time, 12 is solar noon\n"
    "  repeat?                  y repeats; anything else ends the program\n"
    "\n"
    "Each result is shown on the console and written as one fixed-column record of\n"
    "the results file; every line the dialogue writes ends in CR LF. Answers are\n"
    "read one per line from standard input, so a pipe or a file can give them.\n"
    "A typed name keeps its first 15 characters; a longer name or a path is given\n"
    "as RESULTS-FILE, taken when the name is answered with an empty line. The name\n"
    "CON sends the records to standard output, ERR to standard error, NUL discards\n"
    "them (case ignored, an extension too: nul.csv discards).\n"
    "\n"
    "Exit status: 0 at a normal end; 1 after a run-time error, reported on standard\n"
    "error, the records made before kept; 128+n when ended by signal n; 255 when\n"
    "start-up fails.\n"
    "\n"
    "--help and --version count only as the whole first argument.\n"
    "The manual: man solar-angles (in the build directory: man -l solar-angles.1).\n";

// The pieces are joined as adjacent literals, so the macro must expand to a quoted string.
constexpr std::string_view version_text = "solar-angles " SOLAR_ANGLES_VERSION "\n";

} // namespace

// The views point at constants with static storage, so they stay valid after arguments is moved or
// destroyed.
std::string_view requested_text(const std::vector<std::string>& arguments)
{
    // front() on an empty vector is undefined, so this test has to come first.
    if (arguments.empty())
        return {};
    if (arguments.front() == "--help")
        return usage_text;
    if (arguments.front() == "--version")
        return version_text;
    return {};
}

int print_text(std::string_view text)
{
    // The error comes back as the return value. EPIPE can arrive here only while SIGPIPE is
    // ignored; otherwise the signal would end the process during the write.
    int error = platform::write_all(platform::stdout_fd, text.data(), text.size());
    // A reader gone (`| head -1`, `| true`) had what it wanted.
    if (error == 0 || error == EPIPE)
        return 0;
    // Built as one string so that the message goes out in a single write_all call. The result of
    // that call is dropped: the status is 1 whether or not the message got through.
    std::string message = "solar-angles: standard output: ";
    message += std::strerror(error);
    message += '\n';
    (void)platform::write_all(platform::stderr_fd, message.data(), message.size());
    return 1;
}

} // namespace app
