#include "probe.hpp"

namespace probe {

int run_open(std::string_view, const std::vector<std::string_view>&) { return 2; }

}  // namespace probe
