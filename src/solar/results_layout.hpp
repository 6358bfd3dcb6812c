// The two format texts of the results file: the header, written once after the
// file is connected, and the record of one calculation (93 characters each).
#pragma once

#include <string_view>

namespace solar {

inline constexpr std::string_view header_format =
    "(1X,'Tracking',1X,'latitude',1X,'day no.',2X,'hour',2X,'slope',2X,'Azimuth',2X,'Theta',1X,"
    "' day length(hours)',1X,'Zenith angle',2X,' Rb ')";

// Items: tracking code, latitude, day number, solar time, slope, azimuth and
// incidence angle in degrees, day length, zenith angle in degrees, Rb.
inline constexpr std::string_view data_format =
    "(2X,A5,4X,F5.2,4X,F4.0,4X,F4.1,2X,F5.1,3X,F5.1,3X,F5.1,5X,I3,14X,F5.1,6X,F5.2)";

} // namespace solar
