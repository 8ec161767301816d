/*
 * Turns seconds into play-time text, leaving the format's rules to HVTimeFormatter.
 */
#include "NPUIProgressSlider.h"

#include "Classes/values/HVTimeFormatter.h"

namespace hv {

std::string NPUIProgressSlider::timeText(double seconds) {
    return HVTimeFormatter::playTimeString(seconds, HVTimeFormatter::Hours::PastAnHour);
}

}  // namespace hv
