#pragma once

#include <string_view>

namespace hv {

class Device;

// Tests of the system version, compared numerically piece by piece
// ("10.0" is later than "4"; "3.2.1" is later than "3.2").

// Whether the system is 4 or later; worked out once and remembered.
bool isIOS4(const Device& device);
// Whether the system is the version given or later; worked out every call.
bool isMinVersion(const Device& device, std::string_view version);

}  // namespace hv
