/*
 * Turns a desktop key name into an action of the application. press looks first through a table of
 * keys that become remote-control events, then tries the volume and mute keys, and refuses a name
 * found in neither. What mute does is not decided here but by the function installed in a slot.
 */
#include "MediaKeys.h"

#include <array>

#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/HookSlot.h"
#include "RemoteControlEvent.h"
#include "SharedApplication.h"

namespace hv {

namespace {

struct MediaKeyRemote {
    const char* name;
    int subtype;
};

constexpr std::array<MediaKeyRemote, 5> kMediaKeyRemotes{{
    {"XF86AudioPlay", RemoteControlTogglePlayPause},
    {"XF86AudioPause", RemoteControlPause},
    {"XF86AudioStop", RemoteControlStop},
    {"XF86AudioNext", RemoteControlNextTrack},
    {"XF86AudioPrev", RemoteControlPreviousTrack},
}};

HookSlot<std::function<void()>>& mediaKeysMuteToggle() {
    // Built on first use, so that it is ready even for a caller running during static
    // initialisation.
    static HookSlot<std::function<void()>> slot;
    return slot;
}

// Steps from the current volume: 0.5 goes to 0.5625. At 1 it passes on 1.0625 and leaves the
// limiting to setVolume.
void mediaKeysStepVolume(double step) { SystemVolume::setVolume(float(SystemVolume::volume() + step)); }

}  // namespace

bool MediaKeys::press(const std::string& keyName) {
    for (const MediaKeyRemote& key : kMediaKeyRemotes) {
        if (keyName != key.name) continue;
        SharedApplication::shared().sendRemoteControl(key.subtype);
        return true;
    }
    if (keyName == "XF86AudioRaiseVolume") {
        mediaKeysStepVolume(kVolumeStep);
    } else if (keyName == "XF86AudioLowerVolume") {
        mediaKeysStepVolume(-kVolumeStep);
    } else if (keyName == "XF86AudioMute") {
        if (auto& toggle = mediaKeysMuteToggle().get()) toggle();
    } else {
        return false;
    }
    return true;
}

Registration MediaKeys::setMuteToggle(std::function<void()> toggle) {
    return mediaKeysMuteToggle().install(std::move(toggle));
}

}  // namespace hv
