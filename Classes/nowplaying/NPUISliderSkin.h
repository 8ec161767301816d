#pragma once

#include <string>

namespace hv {

class Slider;

// A now-playing slider's skin: the thumb and the two track images by name,
// each track stretching from its left cap. The images are loaded on first
// use and kept for the run, shared by every slider wearing them. A name the
// resources lack leaves that part to the slider's own drawing. Main thread
// only.
struct NPUISliderSkin {
    std::string thumb;
    std::string minimumTrack;
    int minimumTrackCap = 10;
    std::string maximumTrack;
    int maximumTrackCap = 10;

    // The large skins of the panel's volume slider by mute state
    // (SwitchState: off, mixed, on) and dark variant.
    static NPUISliderSkin large(int muteState, bool dark);
    // The small skins of the players page's rows; they have no half-muted look.
    static NPUISliderSkin small(int muteState, bool dark);

    void applyTo(Slider& slider) const;
};

}  // namespace hv
