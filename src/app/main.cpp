/*
 * Starts the program: prints a requested text and stops, or sets up the console and runs the
 * dialogue.
 */
#include "app/dialogue.hpp"
#include "app/usage.hpp"
#include "recio/process.hpp"
#include "runtime/program.hpp"

int main(int argc, char** argv)
{
    runtime::exit_path exit;
    std::vector<std::string> arguments = runtime::start_up(argc, argv, recio::on_interrupt);
    // Must come before io is built, because arguments is moved into it below.
    if (std::string_view text = app::requested_text(arguments); !text.empty())
        return app::print_text(text);
    recio::standard_console console;
    recio::io_state io(console.setup(), std::move(arguments));
    recio::attach_to_exit(io, exit);
    app::dialogue_state dialogue;
    return runtime::run_program(exit, [&] { return app::run_dialogue(io, dialogue); });
}
