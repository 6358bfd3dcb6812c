#include "probe.hpp"

namespace probe {

int run_read_real(const std::vector<std::string_view>&) { return 2; }

}  // namespace probe
