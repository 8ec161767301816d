#include "NPUIProgressSlider.h"

#include <cstdio>

namespace hv {

std::string NPUIProgressSlider::timeText(double seconds) {
    int whole = int(seconds);
    char text[48];
    if (seconds > 3600) {
        std::snprintf(text, sizeof text, "%d:%02d:%02d", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace hv
