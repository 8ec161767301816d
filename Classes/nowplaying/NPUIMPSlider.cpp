#include "NPUIMPSlider.h"

#include <cstdio>

#include "Platform/UI/Slider.h"

namespace hv {

NPUIMPSlider::NPUIMPSlider(const Rect& frame, SkinChooser skins) : SystemVolumeView(frame), skins_(skins) {
    visualize(0, false);
    slider().addTarget(this, &NPUIMPSlider::startSlide, TouchDown);
    slider().addTarget(this, &NPUIMPSlider::stopSlide, TouchUpInside | TouchUpOutside | TouchCancel);
    slider().addTarget(this, &NPUIMPSlider::updateValueText, ValueChanged);
}

void NPUIMPSlider::visualize(int muteState, bool dark) {
    if (muteState == muteState_ && dark == dark_) return;
    muteState_ = muteState;
    dark_ = dark;
    skins_(muteState, dark).applyTo(slider());
}

void NPUIMPSlider::startSlide() {
    overlay_.show(*this);
    updateValueText();
}

void NPUIMPSlider::stopSlide() { overlay_.hide(); }

void NPUIMPSlider::updateValueText() {
    double maximum = slider().maximumValue();
    char text[32];
    std::snprintf(text, sizeof text, "%1.0f %%", maximum > 0 ? slider().value() / maximum * 100 : 0.0);
    overlay_.showValue(text);
}

}  // namespace hv
