#pragma once

#include <functional>
#include <string>

#include "Platform/Foundation/Registration.h"

namespace hv {

// The device's music volume, 0 (silent) to 1 (full), one for the whole
// process, and what is heard of it: the output queues play at its level,
// as a device's volume sets what its speaker gives. It holds what the
// player model mirrors there of its own player (the server's volume, and
// the program's own slider, which sets the server too) and what the volume
// keys set; the model mirrors its own player's mute as well, which silences
// the output and keeps the volume. Every set posts kDidChangeNotification
// on the main run loop's next turn, as the platform tells the change after
// it, even one that moves nothing (a key pressed at either end), with the
// new volume under kVolumeKey (a number) and the reason under kReasonKey.
// Any thread.
class SystemVolume {
public:
    static constexpr const char* kDidChangeNotification = "AVSystemController_SystemVolumeDidChangeNotification";
    static constexpr const char* kVolumeKey = "AVSystemController_AudioVolumeNotificationParameter";
    static constexpr const char* kReasonKey = "AVSystemController_AudioVolumeChangeReasonNotificationParameter";
    // A person's key or slider; an audio-category switch is "CategoryChange".
    static constexpr const char* kExplicitChange = "ExplicitVolumeChange";
    static constexpr const char* kCategoryChange = "CategoryChange";

    static float volume();
    // Values outside 0..1 are held at the nearer end.
    static void setVolume(float volume, const std::string& reason = kExplicitChange);
    static bool muted();
    // Tells no change notification: the volume stays.
    static void setMuted(bool muted);
    // The gain the output gives the samples: the volume on the scale of a
    // desktop's mixers (PulseAudio's and PipeWire's sliders are cubic: half
    // way is an eighth of the amplitude, -18 dB), 0 while muted.
    static float heardGain();
    // Calls `changed` on the setting thread after each set of the volume or
    // the mute, at once: the output follows within its own bound, not at the
    // main loop's next turn. The call must be short and take no lock its
    // caller may hold.
    [[nodiscard]] static Registration followHeardGain(std::function<void()> changed);
};

}  // namespace hv
