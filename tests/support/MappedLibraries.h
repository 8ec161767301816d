#pragma once

#include <string>

namespace hv {

// Whether the process has a library whose path holds the name mapped now,
// for tests of what loads when.
bool mapsLibrary(const std::string& name);

}  // namespace hv
