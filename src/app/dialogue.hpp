// The calculation dialogue: banner, results file, and the calculation loop.
#pragma once

namespace app {

int run_dialogue();

} // namespace app
