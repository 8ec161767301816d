#pragma once

#include "NPUIProgressSlider.h"

namespace hv {

// The iPad panel's play-position slider: a small round knob over a blue
// played track and a grey rest, both grey for a muted player. Its value
// reads and speaks as a play time. Main thread only.
class NPUIProgressSliderPad : public NPUIProgressSlider {
public:
    explicit NPUIProgressSliderPad(const Rect& frame = {}) : NPUIProgressSlider(frame, &skin) {}
    std::string className() const override { return "NPUIProgressSliderPad"; }

    static NPUISliderSkin skin(int muteState, bool dark);
};

}  // namespace hv
