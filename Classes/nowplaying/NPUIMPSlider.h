#pragma once

#include <memory>
#include <string>

#include "NPUILevelOverlay.h"
#include "NPUISliderSkin.h"
#include "Platform/UI/SystemVolumeView.h"

namespace hv {

class Control;
class Label;

// The device's own volume (the system volume view) dressed as a now-playing
// slider: the same skins on its inner slider and the same level overlay,
// showing the system volume in percent. It has no double-tap action. Main
// thread only.
class NPUIMPSlider : public SystemVolumeView {
public:
    using SkinChooser = NPUISliderSkin (*)(int muteState, bool dark);

    explicit NPUIMPSlider(const Rect& frame = {}, SkinChooser skins = &NPUISliderSkin::large);
    std::string className() const override { return "NPUIMPSlider"; }

    // As NPUISlider's, applied to the inner slider.
    void visualize(int muteState, bool dark = false);
    int muteState() const { return muteState_; }
    bool isDark() const { return dark_; }

    const std::shared_ptr<View>& levelDisplay() const { return overlay_.display(); }
    void setLevelDisplay(std::shared_ptr<View> display) { overlay_.setDisplay(std::move(display)); }
    const std::shared_ptr<Label>& levelText() const { return overlay_.text(); }
    void setLevelText(std::shared_ptr<Label> text) { overlay_.setText(std::move(text)); }

private:
    void startSlide();
    void stopSlide();
    void updateValueText();

    SkinChooser skins_;
    NPUILevelOverlay overlay_;
    int muteState_ = -1;
    bool dark_ = false;
};

}  // namespace hv
