#pragma once

#include <string>

namespace hv {

// Whether the process has a library whose path holds the name mapped now,
// for tests of what loads when.
bool mapsLibrary(const std::string& name);

// A library stays once loaded, so its loading shows only in a process where
// no earlier case loaded it. Where an earlier case of this process (a shard,
// or the program run whole) has loaded it, the calling case runs again in a
// process of its own (this test program, filtered to the case, not a shard),
// whose result counts as its own; the caller then returns. False where the
// library is not loaded yet: the case goes on here.
bool ranAloneWhereLoadedBefore(const std::string& library);

}  // namespace hv
