#pragma once

#include <memory>
#include <string>

#include "NPUILevelOverlay.h"
#include "NPUISliderSkin.h"

namespace hv {

class Control;
class Label;
class Slider;
class View;

// What every now-playing slider wears, whether it is a slider itself or a
// system volume view around one: the skin of the mute state it shows, and
// the level overlay it fades in while dragged, showing its value. Main
// thread only.
class NPUISliderLook {
public:
    // The skin of a mute state and dark variant; a subclass wears its own
    // family of skins from the start.
    using SkinChooser = NPUISliderSkin (*)(int muteState, bool dark);

    // Re-skins for the mute state (SwitchState) and dark variant; nothing
    // when the pair is the one applied last, so callers may call it on
    // every model update.
    void visualize(int muteState, bool dark = false);
    int muteState() const { return muteState_; }
    bool isDark() const { return dark_; }

    const std::shared_ptr<View>& levelDisplay() const { return overlay_.display(); }
    void setLevelDisplay(std::shared_ptr<View> display) { overlay_.setDisplay(std::move(display)); }
    const std::shared_ptr<Label>& levelText() const { return overlay_.text(); }
    void setLevelText(std::shared_ptr<Label> text) { overlay_.setText(std::move(text)); }

protected:
    explicit NPUISliderLook(SkinChooser skins) : skins_(skins) {}
    ~NPUISliderLook() = default;
    NPUISliderLook(const NPUISliderLook&) = delete;
    NPUISliderLook& operator=(const NPUISliderLook&) = delete;

    // The slider the skin goes on and the view the overlay comes up beside.
    virtual Slider& skinnedSlider() = 0;
    virtual View& slidingView() = 0;
    // What the level label shows now.
    virtual std::string valueText() const = 0;
    // The slider's touch down, value changes, and touch up or cancel.
    void addOverlayActions();

private:
    void startSlide();
    void stopSlide();
    void updateValueText();

    SkinChooser skins_;
    NPUILevelOverlay overlay_;
    // The pair applied last; a state no caller uses, so the first call skins.
    int muteState_ = -1;
    bool dark_ = false;
};

}  // namespace hv
