/*
 * Follows the centroid of the fingers in window coordinates, and converts to a view's coordinates
 * only when asked. Translation is measured from start_, velocity from the recent samples.
 */
#include "PanGestureRecognizer.h"

#include "Touch.h"
#include "View.h"

namespace hv {

Point PanGestureRecognizer::vectorInView(Point vector, const View* view) {
    if (!view) return vector;
    // Subtracting the converted origin cancels the view's position, leaving only its effect on
    // direction and length.
    Point origin = view->convertPointFrom({0, 0}, nullptr), end = view->convertPointFrom(vector, nullptr);
    return {end.x - origin.x, end.y - origin.y};
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    Point now = locationInView(nullptr);
    return vectorInView({now.x - start_.x, now.y - start_.y}, view);
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    if (samples_.size() < 2) return {};
    const Sample &first = samples_.front(), &last = samples_.back();
    double seconds = last.time - first.time;
    // Samples with equal times would divide by zero.
    if (seconds <= 0) return {};
    Point perSecond{(last.location.x - first.location.x) / seconds, (last.location.y - first.location.y) / seconds};
    return vectorInView(perSecond, view);
}

void PanGestureRecognizer::record(const TouchList& touches) {
    double time = touches.front()->timestamp;
    samples_.push_back({time, locationInView(nullptr)});
    // Counted back from the newest sample, which itself always stays.
    std::erase_if(samples_, [&](const Sample& s) { return s.time < time - kVelocityWindow; });
}

void PanGestureRecognizer::touchesBegan(const TouchList& touches) {
    // Taken before the base class adds the finger. With a start of 100, a centroid jumping from
    // 120 to 170 moves the start to 150, so the translation stays 20.
    Point before = locationInView(nullptr);
    bool first = this->touches().empty();
    GestureRecognizer::touchesBegan(touches);
    Point after = locationInView(nullptr);
    // The centroid moves to take in the new finger; the pan does not.
    start_ = first ? after : Point{start_.x + after.x - before.x, start_.y + after.y - before.y};
    // Older samples would make the centroid's jump look like speed.
    samples_.clear();
    record(touches);
}

void PanGestureRecognizer::touchesMoved(const TouchList& touches) {
    record(touches);
    if (hasRecognized()) {
        setState(GestureState::Changed);
    } else if (distanceBetween(locationInView(nullptr), start_) > kMinimumMovement) {
        setState(GestureState::Began);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchList& touches) {
    // Recorded before the state changes, so the velocity at the end includes the lift.
    record(touches);
    setState(hasRecognized() ? GestureState::Ended : GestureState::Failed);
}

void PanGestureRecognizer::reset() {
    samples_.clear();
    GestureRecognizer::reset();
}

}  // namespace hv
