/*
 * Ties a slider's touch events to its level overlay and changes the skin only when the mute state
 * or dark flag differs from the last pair.
 */
#include "NPUISliderLook.h"

#include "Platform/UI/Slider.h"

namespace hv {

void NPUISliderLook::visualize(int muteState, bool dark) {
    if (muteState == muteState_ && dark == dark_) return;
    muteState_ = muteState;
    dark_ = dark;
    skins_(muteState, dark).applyTo(skinnedSlider());
}

void NPUISliderLook::addOverlayActions() {
    Slider& slider = skinnedSlider();
    slider.addTarget(this, [this](Control&) { startSlide(); }, TouchDown);
    slider.addTarget(this, [this](Control&) { stopSlide(); }, TouchUpInside | TouchUpOutside | TouchCancel);
    slider.addTarget(this, [this](Control&) { updateValueText(); }, ValueChanged);
}

void NPUISliderLook::startSlide() {
    overlay_.show(slidingView());
    // A touch down need not change the value, so the label is filled here without waiting for
    // ValueChanged.
    updateValueText();
}

void NPUISliderLook::stopSlide() { overlay_.hide(); }

void NPUISliderLook::updateValueText() { overlay_.showValue(valueText()); }

}  // namespace hv
