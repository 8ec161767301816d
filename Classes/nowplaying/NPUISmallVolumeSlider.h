#pragma once

#include "NPUISlider.h"

namespace hv {

// The volume slider of the players page's rows: the small skins.
class NPUISmallVolumeSlider : public NPUISlider {
public:
    explicit NPUISmallVolumeSlider(const Rect& frame = {}) : NPUISlider(frame, &NPUISliderSkin::small) {}
    std::string className() const override { return "NPUISmallVolumeSlider"; }
};

}  // namespace hv
