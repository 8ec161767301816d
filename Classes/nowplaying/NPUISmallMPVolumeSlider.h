#pragma once

#include "NPUIMPSlider.h"

namespace hv {

// The device's own volume in the players page's row of the local player:
// the small skins.
class NPUISmallMPVolumeSlider : public NPUIMPSlider {
public:
    explicit NPUISmallMPVolumeSlider(const Rect& frame = {}) : NPUIMPSlider(frame, &NPUISliderSkin::small) {}
    std::string className() const override { return "NPUISmallMPVolumeSlider"; }
};

}  // namespace hv
