/*
 * Covers the window for a presented screen, which it holds weakly so as not to keep it alive. Both
 * layer methods also check that the screen still has a presenter, so one being dismissed gets no
 * second Escape.
 */
#include "ModalBackdrop.h"

#include "ViewController.h"

namespace hv {

ModalBackdrop::ModalBackdrop(const Rect& frame, std::weak_ptr<ViewController> presented)
    : View(frame), presented_(std::move(presented)) {
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setAccessibilityLabel("ModalBackdrop");
}

ViewController* ModalBackdrop::layerContent() const {
    auto presented = presented_.lock();
    return presented && presented->presentingViewController() ? presented.get() : nullptr;
}

void ModalBackdrop::cancelLayer() {
    // Kept while its Cancel runs: the dismissal lets it go.
    auto presented = presented_.lock();
    if (presented && presented->presentingViewController()) presented->performEscape();
}

}  // namespace hv
