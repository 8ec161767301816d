#pragma once

namespace hv {

// The platform's event kinds; only remote-control events travel as events
// of their own here (touches come through the window's touch input).
enum class EventType { Touches = 0, Motion = 1, RemoteControl = 2 };

// What a headset, the lock screen or a media key asks of the player.
enum RemoteControlSubtype : int {
    RemoteControlPlay = 100,
    RemoteControlPause = 101,
    RemoteControlStop = 102,
    RemoteControlTogglePlayPause = 103,
    RemoteControlNextTrack = 104,
    RemoteControlPreviousTrack = 105,
    RemoteControlBeginSeekingBackward = 106,
    RemoteControlEndSeekingBackward = 107,
    RemoteControlBeginSeekingForward = 108,
    RemoteControlEndSeekingForward = 109,
};

struct RemoteControlEvent {
    EventType type = EventType::RemoteControl;
    int subtype = 0;
};

}  // namespace hv
