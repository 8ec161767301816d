/*
 * Fades one level view in and out for whichever slider is being dragged. Both fades work on the
 * same alpha, which is how the end of a fade-out can tell that a later touch has begun a new
 * fade-in.
 */
#include "NPUILevelOverlay.h"

#include "Platform/UI/Animator.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

namespace hv {

void NPUILevelOverlay::show(View& slider) {
    if (!display_) return;
    display_->setHidden(false);
    display_->setAlpha(0);
    if (View* holder = display_->superview()) holder->bringSubviewToFront(display_.get());
    // Raised after the overlay, so under a common superview the slider ends up in front.
    if (View* holder = slider.superview()) holder->bringSubviewToFront(&slider);
    Animator::animate(kFadeDuration, [display = display_.get()] { display->setAlpha(1); });
}

void NPUILevelOverlay::hide() {
    if (!display_) return;
    std::weak_ptr<View> fading = display_;
    Animator::animate(
        kFadeDuration, [display = display_.get()] { display->setAlpha(0); },
        [fading](bool) {
            // A touch that began meanwhile has taken the alpha up again.
            auto display = fading.lock();
            if (display && display->alpha() == 0) display->setHidden(true);
        });
}

void NPUILevelOverlay::showValue(const std::string& value) {
    if (text_) text_->setText(value);
}

}  // namespace hv
