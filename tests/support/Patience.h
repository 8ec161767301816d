#pragma once

#include <atomic>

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

// The bound of the fakes' waits for what their client does (FakeMusicServer's
// waitFor and those built on it): kPatience, where the client is the test's
// own code. A test program whose client is another process, the whole
// program built with the sanitizers, sets a longer one once before its
// first wait (setPatience): on two cores shared with eight busy processes
// such a program's start alone takes a minute.
inline std::atomic<TimeInterval>& patienceSetting() {
    static std::atomic<TimeInterval> seconds{kPatience};
    return seconds;
}
inline TimeInterval patience() { return patienceSetting().load(); }
inline void setPatience(TimeInterval seconds) { patienceSetting().store(seconds); }

}  // namespace hv
