/*
 * Picks the progress slider's images and caps from mute state and background.
 */
#include "NPUIProgressSliderPad.h"

#include "Classes/server/HVSyncedFeatures.h"

namespace hv {

namespace {

constexpr int kPlayedCap = 9;
constexpr int kRestCap = 1;

}  // namespace

NPUISliderSkin NPUIProgressSliderPad::skin(int muteState, bool dark) {
    std::string rest = muteState == SwitchOn || dark ? "progSliderPadRightDark.png" : "progSliderPadRight.png";
    // Only SwitchOn counts as muted. Both sides then share one image, so the played side also
    // takes that image's cap, 1 instead of 9.
    std::string played = muteState == SwitchOn ? "progSliderPadRightDark.png"
                         : dark                ? "progSliderPadLeftDark.png"
                                               : "progSliderPadLeft.png";
    return {"knobPadSmall.png", played, muteState == SwitchOn ? kRestCap : kPlayedCap, rest, kRestCap};
}

}  // namespace hv
