#include "app/dialogue.hpp"

namespace app {

int run_dialogue() { return 0; }

}  // namespace app
