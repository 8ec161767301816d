/*
 * Turns the spread of the first two touches into a scale. The second touch fixes the starting
 * distance and later moves divide the current distance by it, but the gesture begins only once the
 * distance has changed by more than the allowed movement.
 */
#include "PinchGestureRecognizer.h"


#include "Touch.h"

namespace hv {

double PinchGestureRecognizer::distance() const {
    const auto& all = touches();
    return all.size() < 2 ? 0 : distanceBetween(all[0]->locationInWindow, all[1]->locationInWindow);
}

void PinchGestureRecognizer::setScale(double scale) {
    // Written as a negation so that NaN is refused too.
    if (!(scale > 0)) return;
    scale_ = scale;
    // Moves the reference as well: at distance 200, setScale(1) makes the start 200, so spreading
    // to 300 gives 1.5.
    if (startDistance_ > 0) startDistance_ = distance() / scale;
}

void PinchGestureRecognizer::touchesBegan(const TouchList& touches) {
    GestureRecognizer::touchesBegan(touches);
    if (this->touches().size() == 2) startDistance_ = distance();
}

void PinchGestureRecognizer::touchesMoved(const TouchList&) {
    if (startDistance_ <= 0 || state() == GestureState::Failed) return;
    scale_ = distance() / startDistance_;
    if (state() == GestureState::Possible) {
        if (std::fabs(distance() - startDistance_) > kAllowableMovement) {
            setState(GestureState::Began);
        }
    } else {
        setState(GestureState::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchList&) {
    setState(hasRecognized() ? GestureState::Ended : GestureState::Failed);
}

void PinchGestureRecognizer::reset() {
    startDistance_ = 0;
    scale_ = 1;
    GestureRecognizer::reset();
}

}  // namespace hv
