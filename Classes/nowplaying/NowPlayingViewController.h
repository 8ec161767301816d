#pragma once

#include "Platform/Foundation/Registration.h"

namespace hv {

// The now-playing screen's class side, as far as the player model needs it:
// a change of the device's volume that the model makes itself must not be
// taken for a press of the volume keys, so the model blocks the screen's
// next system-volume notification before it changes the volume. Main
// thread only.
class NowPlayingViewController {
public:
    // The next system-volume notification is ignored (its handler lowers
    // the count instead of acting on it).
    static void beginBlockVolumeUpdates();
    static void endBlockVolumeUpdates();
    // 1 while the next notification is blocked, else 0.
    static int blockVolumeUpdates();
    // Has the player model block the next notification whenever it changes
    // the device's volume itself (start-up).
    [[nodiscard]] static Registration installVolumeChangeHook();
};

}  // namespace hv
