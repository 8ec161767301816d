/*
 * Joins the platform slider to its skin and overlay and detects double taps, by storing when a
 * touch ends inside and comparing that with the next touch's start.
 */
#include "NPUISlider.h"

#include <cstdio>

#include "Platform/UI/Touch.h"

namespace hv {

NPUISlider::NPUISlider(const Rect& frame, SkinChooser skins) : Slider(frame), NPUISliderLook(skins) {
    visualize(0, false);
    addOverlayActions();
}

std::string NPUISlider::valueText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%1.0f %%", value());
    return text;
}

void NPUISlider::touchesBegan(const TouchList& touches) {
    // The slider's own touch down (the overlay) comes first, as on the platform.
    Slider::touchesBegan(touches);
    TimeInterval now = Clock::shared().now();
    // After a release at 10.0, a touch at 10.15 fires and one at 10.3 does not. A clock that stood
    // still or ran backwards doesn't count either.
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
