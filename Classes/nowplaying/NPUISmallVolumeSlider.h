#pragma once

#include "NPUISlider.h"

namespace hv {

// The volume slider of the players page's rows: the small skins.
class NPUISmallVolumeSlider : public NPUISlider {
public:
    explicit NPUISmallVolumeSlider(const Rect& frame = {}) : NPUISlider(frame, &NPUISliderSkin::small) {}
    // Another family of skins (the iPad panel's progress slider).
    NPUISmallVolumeSlider(const Rect& frame, SkinChooser skins) : NPUISlider(frame, skins) {}
    std::string className() const override { return "NPUISmallVolumeSlider"; }
};

}  // namespace hv
