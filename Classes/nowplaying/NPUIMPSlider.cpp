/*
 * Gives the system volume view the now-playing skin and overlay, and words its level.
 */
#include "NPUIMPSlider.h"

#include <cstdio>

#include "Platform/UI/Slider.h"

namespace hv {

NPUIMPSlider::NPUIMPSlider(const Rect& frame, SkinChooser skins) : SystemVolumeView(frame), NPUISliderLook(skins) {
    visualize(0, false);
    addOverlayActions();
}

std::string NPUIMPSlider::valueText() const {
    double maximum = slider().maximumValue();
    char text[32];
    // Half of the maximum reads "50 %"; a maximum of 0 reads "0 %" without dividing.
    std::snprintf(text, sizeof text, "%1.0f %%", maximum > 0 ? slider().value() / maximum * 100 : 0.0);
    return text;
}

}  // namespace hv
