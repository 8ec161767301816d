#pragma once

#include "NPUISlider.h"

namespace hv {

// The iPad panel's volume slider: a speaker thumb that shows the mute
// state (loud, half muted, off) over blue and grey tracks, darker for a
// dark background. Main thread only.
class NPUISliderPad : public NPUISlider {
public:
    explicit NPUISliderPad(const Rect& frame = {}) : NPUISlider(frame, &skin) {}
    std::string className() const override { return "NPUISliderPad"; }

    static NPUISliderSkin skin(int muteState, bool dark);
};

}  // namespace hv
