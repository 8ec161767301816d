/*
 * Measures each touch from where it started and ends the gesture once one has gone far enough in
 * an allowed direction. Lifting before that fails it.
 */
#include "SwipeGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "Touch.h"

namespace hv {

bool SwipeGestureRecognizer::strokeDone(const Touch& touch) const {
    double dx = touch.locationInWindow.x - touch.startLocationInWindow.x;
    double dy = touch.locationInWindow.y - touch.startLocationInWindow.y;
    bool horizontal = std::fabs(dx) >= std::fabs(dy);
    // Window y grows downwards. A move of (-60, 20) is horizontal and counts as SwipeLeft with
    // distance 60.
    unsigned going = horizontal ? (dx > 0 ? SwipeRight : SwipeLeft) : (dy > 0 ? SwipeDown : SwipeUp);
    return (direction_ & going) && std::max(std::fabs(dx), std::fabs(dy)) >= kMinimumDistance;
}

void SwipeGestureRecognizer::touchesMoved(const TouchList& touches) {
    for (Touch* touch : touches) {
        if (state() == GestureState::Possible && strokeDone(*touch)) setState(GestureState::Ended);
    }
}

void SwipeGestureRecognizer::touchesEnded(const TouchList& touches) {
    // The final position may complete the stroke, so it is tested before failing.
    touchesMoved(touches);
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

}  // namespace hv
