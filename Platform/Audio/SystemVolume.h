#pragma once

namespace hv {

// The device's music volume, 0 (silent) to 1 (full), one for the whole
// process. There is no device mixer behind it: it holds what the player
// model mirrors there, so that the mirror can be read back. Any thread.
class SystemVolume {
public:
    static float volume();
    // Values outside 0..1 are held at the nearer end.
    static void setVolume(float volume);
};

}  // namespace hv
