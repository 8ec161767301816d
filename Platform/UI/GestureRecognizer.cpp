#include "GestureRecognizer.h"

#include "Touch.h"
#include "View.h"

namespace hv {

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
    bool begins = state_ == GestureState::Possible && (state == GestureState::Began || state == GestureState::Ended);
    if (begins && shouldBegin_ && !shouldBegin_(*this)) state = GestureState::Failed;
    state_ = state;
    if (state == GestureState::Possible || state == GestureState::Failed) return;
    // An action may remove the view and with it this recogniser.
    auto actions = actions_;
    for (auto& action : actions) action(*this);
}

}  // namespace hv
