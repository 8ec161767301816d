#pragma once

#include <functional>
#include <string>

#include "Platform/Foundation/Registration.h"

namespace hv {

// The desktop's media keys as a device's headset and volume keys, by the
// key's name (as the desktop names it, "XF86AudioPlay"): play, pause,
// stop, next and previous become remote-control events through the
// application object; the volume keys move the system volume by a
// sixteenth, held within 0..1 and posting its change even at either end;
// mute runs the installed mute toggle (the now-playing screen's). Main
// thread only.
class MediaKeys {
public:
    static constexpr double kVolumeStep = 1.0 / 16;

    // Whether the name is a media key; a key with nothing to act on (no
    // mute toggle installed) still counts as one.
    static bool press(const std::string& keyName);
    [[nodiscard]] static Registration setMuteToggle(std::function<void()> toggle);
};

}  // namespace hv
