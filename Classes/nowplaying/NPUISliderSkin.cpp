/*
 * Maps mute state and background to image names and caps, and puts the images on a slider through
 * a cache shared by all skins.
 */
#include "NPUISliderSkin.h"

#include <map>
#include <memory>
#include <utility>

#include "Classes/server/HVSyncedFeatures.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Slider.h"

namespace hv {

namespace {

// Loaded once per name and cap for the whole run; nullptr is kept too, so a
// missing image is looked for once.
std::shared_ptr<DrawableImage> npuiSkinImage(const std::string& name, int leftCap) {
    // The cap is part of the key because one picture stretched from two different caps makes two
    // different images.
    static std::map<std::pair<std::string, int>, std::shared_ptr<DrawableImage>> loaded;
    auto key = std::make_pair(name, leftCap);
    auto found = loaded.find(key);
    if (found != loaded.end()) return found->second;
    auto image = DrawableImage::imageNamed(name);
    // A negative cap means no stretching, whereas 0 still makes a stretchable image.
    if (image && leftCap >= 0) image = image->stretchableImage(leftCap, 0);
    return loaded[key] = image;
}

}  // namespace

NPUISliderSkin NPUISliderSkin::large(int muteState, bool dark) {
    switch (muteState) {
    case SwitchMixed:
        return {"HandleHalfMuteGr.png", "slider_white_inverted.png", 10, "slider_white.png", 10};
    case SwitchOn:
        return {"HandleMuteGr.png", "slider_white_inverted.png", 10, "slider_white_inverted.png", 10};
    // Any state other than mixed or on lands here, the one case where dark matters.
    default:
        return {"HandleGr.png", dark ? "slider_blue_inverted.png" : "slider_blue.png", 10, "slider_white.png", 10};
    }
}

NPUISliderSkin NPUISliderSkin::small(int muteState, bool dark) {
    // SwitchMixed falls through to the normal look, and dark has no effect once muted.
    if (muteState == SwitchOn) {
        return {"HandleMute.png", "slider_smallwhite_inv.png", 10, "slider_smallwhite_inv.png", 10};
    }
    return {"Handle.png", dark ? "slider_smallblue_inv.png" : "slider_smallblue.png", 10, "slider_smallwhite.png", 10};
}

void NPUISliderSkin::applyTo(Slider& slider) const {
    // Thumbs are used as they are: no stretching.
    slider.setThumbImage(npuiSkinImage(thumb, -1), StateNormal);
    // The cap must suit its picture, so each track passes its own.
    slider.setMinimumTrackImage(npuiSkinImage(minimumTrack, minimumTrackCap), StateNormal);
    slider.setMaximumTrackImage(npuiSkinImage(maximumTrack, maximumTrackCap), StateNormal);
}

}  // namespace hv
