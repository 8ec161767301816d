#pragma once

#include <string>

#include "NPUISmallVolumeSlider.h"

namespace hv {

// The play-position slider: the small skins, its value (seconds) shown and
// spoken as a play time.
class NPUIProgressSlider : public NPUISmallVolumeSlider {
public:
    using NPUISmallVolumeSlider::NPUISmallVolumeSlider;
    std::string className() const override { return "NPUIProgressSlider"; }
    std::string accessibilityValue() const override { return valueText(); }

    // Seconds as "m:ss", past an hour "h:mm:ss"; each part truncated, so
    // exactly 3600 reads "60:00".
    static std::string timeText(double seconds);

protected:
    std::string valueText() const override { return timeText(value()); }
};

}  // namespace hv
