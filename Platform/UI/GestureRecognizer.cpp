/*
 * Moves a recogniser through its states and settles which of two linked gestures wins. Touch
 * handlers report to setState, which takes the state and runs the actions, or holds it back while
 * the required recogniser is undecided. When that one fails or is recognised, its settleWaiting
 * sends the outcome through the waiter's own setState. reset clears both state fields and the
 * touch list for the next gesture.
 */
#include "GestureRecognizer.h"

#include <utility>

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

void GestureRecognizer::removeTarget(const void* target) {
    std::erase_if(actions_, [&](const Target& entry) { return !target || entry.target == target; });
}

void GestureRecognizer::requireToFail(const std::shared_ptr<GestureRecognizer>& other) {
    required_ = other;
    if (other) other->waiting_.push_back(weak_from_this());
}

void GestureRecognizer::reset() {
    // Set directly, not through setState, so no action runs and no waiter is settled.
    state_ = GestureState::Possible;
    held_ = GestureState::Possible;
    touches_.clear();
}

void GestureRecognizer::setState(GestureState state) {
    bool begins = state_ == GestureState::Possible && (state == GestureState::Began || state == GestureState::Ended);
    if (begins) {
        // One switched off never answers: it counts as failed.
        auto required = required_.lock();
        if (required && !required->isEnabled()) required.reset();
        if (required && required->hasRecognized()) {
            state = GestureState::Failed;
        } else if (required && required->state() == GestureState::Possible) {
            // state_ stays Possible meanwhile: no action runs and shouldBegin_ is not asked until
            // the held state comes back.
            held_ = state;
            return;
        }
    }
    if (begins && shouldBegin_ && !shouldBegin_(*this)) state = GestureState::Failed;
    state_ = state;
    // Runs after state_ is set, since settleWaiting and the waiters' setState read it.
    if (state == GestureState::Failed || hasRecognized()) settleWaiting();
    if (state == GestureState::Possible || state == GestureState::Failed) return;
    // An action may remove the view and with it this recogniser.
    auto actions = actions_;
    for (auto& entry : actions) entry.action(*this);
}

// Those held back for this one learn whether it failed or won.
void GestureRecognizer::settleWaiting() {
    // A copy, as a waiter's actions may call requireToFail and grow waiting_ during the loop.
    auto waiting = waiting_;
    for (auto& weak : waiting) {
        auto waiter = weak.lock();
        if (!waiter || waiter->held_ == GestureState::Possible) continue;
        // Cleared first, so a held state is delivered once: a held Ended becomes Ended if this one
        // failed, otherwise Failed.
        GestureState held = std::exchange(waiter->held_, GestureState::Possible);
        waiter->setState(state_ == GestureState::Failed ? held : GestureState::Failed);
    }
    std::erase_if(waiting_, [](auto& weak) { return weak.expired(); });
}

}  // namespace hv
