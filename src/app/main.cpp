#include "app/dialogue.hpp"
#include "runtime/frame/start.hpp"

int main(int argc, char** argv) { return runtime::run_program(argc, argv, app::run_dialogue); }
