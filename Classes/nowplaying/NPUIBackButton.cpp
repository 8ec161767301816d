/*
 * Dresses a button with stretched normal and pressed backgrounds and an arrow image.
 */
#include "NPUIBackButton.h"

namespace hv {

namespace {

std::shared_ptr<DrawableImage> npuiBackButtonImage(const std::string& name) {
    auto image = DrawableImage::imageNamed(name);
    // The left 12 points keep their shape while the rest widens; a missing image gives no
    // background.
    return image ? image->stretchableImage(12, 0) : nullptr;
}

}  // namespace

NPUIBackButton::NPUIBackButton(const Rect& frame) : Button(frame) {
    setBackgroundImage(npuiBackButtonImage("backButton.png"), StateNormal);
    setBackgroundImage(npuiBackButtonImage("backButtonPressed.png"), StateHighlighted);
    setImage(DrawableImage::imageNamed("left.png"), StateNormal);
}

}  // namespace hv
