/*
 * Recognises a held touch by running a timer against movement and lifting. touchesBegan arms the
 * timer, whose firing begins the gesture; moving too far or lifting before that cancels the timer
 * and fails it. Once begun, moves report changes whatever their distance.
 */
#include "LongPressGestureRecognizer.h"


#include "Touch.h"

namespace hv {

LongPressGestureRecognizer::LongPressGestureRecognizer()
    : pressed_([this] {
          if (state() == GestureState::Possible) setState(GestureState::Began);
      }) {}

void LongPressGestureRecognizer::touchesBegan(const TouchList& touches) {
    GestureRecognizer::touchesBegan(touches);
    if (state() == GestureState::Possible) pressed_.schedule(minimumPressDuration_);
}

void LongPressGestureRecognizer::touchesMoved(const TouchList& touches) {
    if (hasRecognized()) {
        setState(GestureState::Changed);
        return;
    }
    for (Touch* touch : touches) {
        if (distanceBetween(touch->locationInWindow, touch->startLocationInWindow) > allowableMovement_) {
            pressed_.cancel();
            setState(GestureState::Failed);
        }
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchList&) {
    pressed_.cancel();
    setState(hasRecognized() ? GestureState::Ended : GestureState::Failed);
}

// A delegate may refuse it, as it may refuse a press held.
bool LongPressGestureRecognizer::takeSecondaryClick(const TouchList& touches) {
    // The base's version is called directly so that no timer is armed: a click does not wait.
    GestureRecognizer::touchesBegan(touches);
    setState(GestureState::Began);
    // The state is read back because the beginning may have been refused; a refusal is then
    // cleared by the reset.
    if (hasRecognized()) return true;
    reset();
    return false;
}

void LongPressGestureRecognizer::reset() {
    pressed_.cancel();
    GestureRecognizer::reset();
}

}  // namespace hv
