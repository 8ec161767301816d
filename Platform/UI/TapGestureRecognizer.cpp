/*
 * Ends a still possible gesture when the touch lifts, and fails it once a touch strays too far
 * from its start.
 */
#include "TapGestureRecognizer.h"


#include "Touch.h"

namespace hv {

void TapGestureRecognizer::touchesMoved(const TouchList& touches) {
    for (Touch* touch : touches) {
        if (distanceBetween(touch->locationInWindow, touch->startLocationInWindow) > kAllowableMovement) {
            setState(GestureState::Failed);
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchList& touches) {
    // The lifting point is checked too, as no move may have reported it.
    touchesMoved(touches);
    if (state() == GestureState::Possible) setState(GestureState::Ended);
}

}  // namespace hv
