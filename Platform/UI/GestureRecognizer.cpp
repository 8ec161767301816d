#include "GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "Touch.h"
#include "View.h"

namespace hv {

namespace {

double distanceBetween(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

Point GestureRecognizer::locationInView(const View* view) const {
    if (touches_.empty()) return {};
    Point sum;
    for (Touch* touch : touches_) {
        Point p = touch->locationInView(view);
        sum.x += p.x, sum.y += p.y;
    }
    return {sum.x / double(touches_.size()), sum.y / double(touches_.size())};
}

void GestureRecognizer::touchesBegan(const TouchList& touches) {
    for (Touch* touch : touches) touches_.push_back(touch);
}

void GestureRecognizer::touchesMoved(const TouchList&) {}

void GestureRecognizer::touchesEnded(const TouchList&) {}

void GestureRecognizer::touchesCancelled(const TouchList&) {
    if (hasRecognized()) {
        setState(GestureState::Cancelled);
    } else if (state_ == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void GestureRecognizer::reset() {
    state_ = GestureState::Possible;
    touches_.clear();
}

void GestureRecognizer::setState(GestureState state) {
    state_ = state;
    if (state == GestureState::Possible || state == GestureState::Failed) return;
    // An action may remove the view and with it this recogniser.
    auto actions = actions_;
    for (auto& action : actions) action(*this);
}

void TapGestureRecognizer::touchesMoved(const TouchList& touches) {
    for (Touch* touch : touches) {
        if (distanceBetween(touch->locationInWindow, touch->startLocationInWindow) > kAllowableMovement) {
            setState(GestureState::Failed);
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchList& touches) {
    touchesMoved(touches);
    if (state() == GestureState::Possible) setState(GestureState::Ended);
}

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
        if (distanceBetween(touch->locationInWindow, touch->startLocationInWindow) > kAllowableMovement) {
            pressed_.cancel();
            setState(GestureState::Failed);
        }
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchList&) {
    pressed_.cancel();
    setState(hasRecognized() ? GestureState::Ended : GestureState::Failed);
}

void LongPressGestureRecognizer::reset() {
    pressed_.cancel();
    GestureRecognizer::reset();
}

bool SwipeGestureRecognizer::strokeDone(const Touch& touch) const {
    double dx = touch.locationInWindow.x - touch.startLocationInWindow.x;
    double dy = touch.locationInWindow.y - touch.startLocationInWindow.y;
    bool horizontal = std::fabs(dx) >= std::fabs(dy);
    unsigned going = horizontal ? (dx > 0 ? SwipeRight : SwipeLeft) : (dy > 0 ? SwipeDown : SwipeUp);
    return (direction_ & going) && std::max(std::fabs(dx), std::fabs(dy)) >= kMinimumDistance;
}

void SwipeGestureRecognizer::touchesMoved(const TouchList& touches) {
    for (Touch* touch : touches) {
        if (state() == GestureState::Possible && strokeDone(*touch)) setState(GestureState::Ended);
    }
}

void SwipeGestureRecognizer::touchesEnded(const TouchList& touches) {
    touchesMoved(touches);
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

double PinchGestureRecognizer::distance() const {
    const auto& all = touches();
    return all.size() < 2 ? 0 : distanceBetween(all[0]->locationInWindow, all[1]->locationInWindow);
}

void PinchGestureRecognizer::touchesBegan(const TouchList& touches) {
    GestureRecognizer::touchesBegan(touches);
    if (this->touches().size() == 2) startDistance_ = distance();
}

void PinchGestureRecognizer::touchesMoved(const TouchList&) {
    if (startDistance_ <= 0 || state() == GestureState::Failed) return;
    scale_ = distance() / startDistance_;
    if (state() == GestureState::Possible) {
        if (std::fabs(distance() - startDistance_) > TapGestureRecognizer::kAllowableMovement) {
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
