#pragma once

#include <string>

#include "NPUISliderLook.h"
#include "Platform/UI/SystemVolumeView.h"

namespace hv {

// The device's own volume (the system volume view) dressed as a now-playing
// slider: the same skins on its inner slider and the same level overlay,
// showing the system volume in percent. It has no double-tap action. Main
// thread only.
class NPUIMPSlider : public SystemVolumeView, public NPUISliderLook {
public:
    explicit NPUIMPSlider(const Rect& frame = {}, SkinChooser skins = &NPUISliderSkin::large);
    std::string className() const override { return "NPUIMPSlider"; }

protected:
    Slider& skinnedSlider() override { return slider(); }
    View& slidingView() override { return *this; }
    std::string valueText() const override;
};

}  // namespace hv
