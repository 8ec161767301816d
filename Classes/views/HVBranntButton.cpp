/*
 * Builds the image button with a normal and a highlighted picture and a label text for
 * accessibility.
 */
#include "HVBranntButton.h"

#include "Classes/appstate/StringTable.h"

namespace hv {

HVBranntButton::HVBranntButton() : Button(kFrame) {
    setImage(DrawableImage::imageNamed("now_playing_59_on.png"), StateNormal);
    setImage(DrawableImage::imageNamed("now_playing_59_off.png"), StateHighlighted);
    setAccessibilityLabel(StringTable::text("NOW_PLAYING", "Now Playing"));
}

// The constructor is private, so std::make_shared could not call it.
std::shared_ptr<HVBranntButton> HVBranntButton::createButton() {
    return std::shared_ptr<HVBranntButton>(new HVBranntButton);
}

}  // namespace hv
