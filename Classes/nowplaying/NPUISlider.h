#pragma once

#include <functional>
#include <optional>
#include <string>

#include "NPUISliderLook.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Selector.h"
#include "Platform/UI/Slider.h"

namespace hv {

// The now-playing slider: its skin shows the mute state of what it controls
// (normal, half muted, muted) and a darker variant; while it is dragged it
// fades in the level overlay showing its value (a percentage: callers use
// the range 0 to 100); a second touch beginning within kDoubleTapInterval
// of a tap's release inside it fires the double-tap action (the volume
// sliders toggle mute with it). Main thread only.
class NPUISlider : public Slider, public NPUISliderLook {
public:
    static constexpr double kDoubleTapInterval = 0.2;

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

    void touchesBegan(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;

protected:
    Slider& skinnedSlider() override { return *this; }
    View& slidingView() override { return *this; }
    std::string valueText() const override;

private:
    Selector<void(Control&)> doubleTap_;
    // When the last touch ended inside; none when none or expired.
    std::optional<TimeInterval> lastTouch_;
};

}  // namespace hv
