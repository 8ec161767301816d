#pragma once

#include <string>

namespace hv {

// Whether the process has a library whose path holds the name mapped now,
// for tests of what loads when.
bool mapsLibrary(const std::string& name);

// Whether an earlier case of this process may have loaded the library: it is
// mapped, and this case is not the process's first. A library stays once
// loaded, so its loading shows only in a process of its own, as CTest runs
// each case.
bool loadedByAnEarlierCase(const std::string& name);

}  // namespace hv
