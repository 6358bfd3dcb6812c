#include "app/dialogue.hpp"
#include "runtime/frame/start.hpp"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return runtime::run_program(std::move(arguments), app::run_dialogue);
}
