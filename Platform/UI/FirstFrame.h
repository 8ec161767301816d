#pragma once

#include <functional>

#include "Platform/Foundation/Registration.h"

namespace hv {

// Work that prepares a later step (loading the decoders a stream will need)
// waits here for the window's first frame, so that on a machine of one core
// that frame does not share its processor with it. The window host says
// when a first frame is to come and when it came; without a window whose
// first frame is to come (headless, in tests), nothing waits. Main thread only.
class FirstFrame {
public:
    // Calls `call` once the first frame is drawn: at once when it has been,
    // or when no window awaits one. Destroying the token cancels a call that
    // still waits.
    [[nodiscard]] static Registration whenDrawn(std::function<void()> call);

    // For the window host: a window is shown whose first frame is to come;
    // then, that frame is drawn or the window went without one.
    static void awaited();
    static void drawn();
};

}  // namespace hv
