#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "NPUILevelOverlay.h"
#include "NPUISliderSkin.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Selector.h"
#include "Platform/UI/Slider.h"

namespace hv {

class Label;

// The now-playing slider: its skin shows the mute state of what it controls
// (normal, half muted, muted) and a darker variant; while it is dragged it
// fades in the level overlay showing its value; a second touch beginning
// within kDoubleTapInterval of a tap's release inside it fires the
// double-tap action (the volume sliders toggle mute with it). Main thread
// only.
class NPUISlider : public Slider {
public:
    static constexpr double kDoubleTapInterval = 0.2;
    // The skin of a mute state and dark variant; a subclass wears its own
    // family of skins from the start.
    using SkinChooser = NPUISliderSkin (*)(int muteState, bool dark);

    explicit NPUISlider(const Rect& frame = {}, SkinChooser skins = &NPUISliderSkin::large);
    std::string className() const override { return "NPUISlider"; }

    // Only TouchDown registers, as the double-tap action (replacing an
    // earlier one); any other mask is ignored. The callers' ordinary actions
    // go through addTarget.
    template <class Target>
    void hvAddTarget(Target* target, std::function<void(Control&)> action, unsigned events) {
        if (events == TouchDown) doubleTap_ = Selector<void(Control&)>(std::move(action), watch(target));
    }
    bool hasDoubleTapAction() const { return static_cast<bool>(doubleTap_); }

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

    void touchesBegan(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;

protected:
    // What the level label shows for the value: the percentage by default.
    virtual std::string valueText() const;

private:
    void startSlide();
    void stopSlide();
    void updateValueText();

    SkinChooser skins_;
    NPUILevelOverlay overlay_;
    Selector<void(Control&)> doubleTap_;
    // When the last touch ended inside; none when none or expired.
    std::optional<TimeInterval> lastTouch_;
    // The pair applied last; a state no caller uses, so the first call skins.
    int muteState_ = -1;
    bool dark_ = false;
};

}  // namespace hv
