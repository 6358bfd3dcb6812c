// The site's horizon, read whole from its file before anything is written.
#pragma once

#include "irradiance/horizon.hpp"

#include <string>

namespace table {

// The profile of the file open on `fd`, `name` the file as messages show it. A fault of
// the profile is a usage error "NAME:LINE: what" ("NAME: what" for the whole file);
// throws file_failure when it cannot be read.
irradiance::horizon_profile read_horizon(int fd, const std::string& name);

} // namespace table
