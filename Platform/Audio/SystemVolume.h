#pragma once

#include <string>

namespace hv {

// The device's music volume, 0 (silent) to 1 (full), one for the whole
// process. There is no device mixer behind it: it holds what the player
// model mirrors there and what the volume keys set, so that it can be read
// back. Every set posts kDidChangeNotification on the main run loop's next
// turn, as the platform tells the change after it, even one that moves nothing (a key pressed at either end), with the new
// volume under kVolumeKey (a number) and the reason under kReasonKey.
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
};

}  // namespace hv
