#include "NPUISlider.h"

#include <cstdio>

#include "Platform/UI/Touch.h"

namespace hv {

NPUISlider::NPUISlider(const Rect& frame, SkinChooser skins) : Slider(frame), skins_(skins) {
    visualize(0, false);
    addTarget(this, &NPUISlider::startSlide, TouchDown);
    addTarget(this, &NPUISlider::stopSlide, TouchUpInside | TouchUpOutside | TouchCancel);
    addTarget(this, &NPUISlider::updateValueText, ValueChanged);
}

void NPUISlider::visualize(int muteState, bool dark) {
    if (muteState == muteState_ && dark == dark_) return;
    muteState_ = muteState;
    dark_ = dark;
    skins_(muteState, dark).applyTo(*this);
}

std::string NPUISlider::valueText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%1.0f %%", value());
    return text;
}

void NPUISlider::startSlide() {
    overlay_.show(*this);
    updateValueText();
}

void NPUISlider::stopSlide() { overlay_.hide(); }

void NPUISlider::updateValueText() { overlay_.showValue(valueText()); }

void NPUISlider::touchesBegan(const TouchList& touches) {
    // The slider's own touch down (startSlide) comes first, as on the platform.
    Slider::touchesBegan(touches);
    TimeInterval now = Clock::shared().now();
    if (!lastTouch_ || now - *lastTouch_ > kDoubleTapInterval || now <= *lastTouch_) {
        lastTouch_.reset();
        return;
    }
    if (doubleTap_) doubleTap_(*this);
}

void NPUISlider::touchesEnded(const TouchList& touches) {
    Slider::touchesEnded(touches);
    if (touches.empty()) return;
    Point at = touches.front()->locationInView(this);
    Size size = bounds().size;
    if (at.x >= 0 && at.x <= size.width && at.y >= 0 && at.y <= size.height) lastTouch_ = Clock::shared().now();
}

}  // namespace hv
