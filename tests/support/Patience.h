#pragma once

#include "Platform/Foundation/Clock.h"

namespace hv {

// How long a test waits, in real seconds, for an event that must come: a
// reply, a connection, a thread's result. The wait ends as soon as the event
// comes, so this bound only limits how long a failing test takes to fail. It
// is long because a sanitizer build on a loaded machine (many test processes
// and builds sharing its cores) stretches milliseconds into seconds. Waits
// that check something does NOT happen stay short: they always last their
// whole bound.
inline constexpr TimeInterval kPatience = 60.0;

}  // namespace hv
