#include "NPUISliderPad.h"

#include "Classes/server/HVSyncedFeatures.h"

namespace hv {

namespace {

constexpr int kPadTrackCap = 14;

}  // namespace

// Muted or half muted the thumb says so whatever the background; the
// tracks follow the background alone.
NPUISliderSkin NPUISliderPad::skin(int muteState, bool dark) {
    std::string thumb = muteState == SwitchMixed ? "volume_low.png"
                        : muteState == SwitchOn  ? "volume_off.png"
                        : dark                   ? "volume_high_dark1.png"
                                                 : "volume_high.png";
    return {thumb, dark ? "volume_hg_links_dark.png" : "volume_hg_links.png", kPadTrackCap,
            dark ? "volume_hg_rechts_dark.png" : "volume_hg_rechts.png", kPadTrackCap};
}

}  // namespace hv
