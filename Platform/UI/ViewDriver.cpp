#include "ViewDriver.h"

#include "Animator.h"
#include "PanGestureRecognizer.h"
#include "SegmentedControl.h"
#include "Switch.h"
#include "Window.h"

namespace hv {

namespace {

constexpr TimeInterval kDragDuration = 0.3;
constexpr TimeInterval kFlickDuration = 0.1;
// Long enough for the finger to lift without velocity.
constexpr TimeInterval kHoldBeforeLifting = 2 * PanGestureRecognizer::kVelocityWindow;

bool visibleInTree(const View& view) {
    for (const View* v = &view; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() <= 0) return false;
    }
    return true;
}

View* findFirst(View& view, const std::function<bool(const View&)>& matches) {
    if (view.isHidden()) return nullptr;
    if (matches(view)) return &view;
    for (auto& sub : view.subviews()) {
        if (View* found = findFirst(*sub, matches)) return found;
    }
    return nullptr;
}

}  // namespace

ViewDriver::ViewDriver(Window& window, Wait wait) : window_(window), wait_(std::move(wait)) {}

View* ViewDriver::findByLabel(const std::string& label) const {
    return findFirst(window_, [&](const View& v) { return v.accessibilityLabel() == label; });
}

View* ViewDriver::findByText(const std::string& text) const {
    return findFirst(window_, [&](const View& v) { return v.displayedText() == text; });
}

View* ViewDriver::findByTagPath(const std::vector<int>& tags) const {
    View* view = &window_;
    for (int tag : tags) {
        if (!view) return nullptr;
        view = view->viewWithTag(tag);
    }
    return view;
}

void ViewDriver::settle() {
    constexpr TimeInterval kStep = 0.05;
    constexpr int kMostSteps = 40;
    for (int step = 0; step < kMostSteps && Animator::shared().isBusy(); ++step) wait_(kStep);
}

bool ViewDriver::reachablePoint(View& view, const Rect& area, Point& point, bool toHolder) {
    settle();
    problem_.clear();
    if (view.window() != &window_) {
        problem_ = "not in the window";
        return false;
    }
    if (!visibleInTree(view)) {
        problem_ = "hidden";
        return false;
    }
    // A person touches what the last frame showed, which was laid out.
    window_.layoutIfNeeded();
    point = view.convertPointTo({area.midX(), area.midY()}, nullptr);
    View* hit = window_.hitTest(point);
    bool reached = hit && (hit->isDescendantOf(&view) || (toHolder && view.isDescendantOf(hit)));
    if (!reached) {
        bool takesTouches = view.hitTest({area.midX(), area.midY()}) != nullptr;
        problem_ = takesTouches && hit ? "covered by " + hit->className() : "takes no touches (disabled or not interactive)";
        return false;
    }
    return true;
}

bool ViewDriver::tapAt(View& view, const Rect& area) {
    Point point;
    if (!reachablePoint(view, area, point)) return false;
    int id = nextTouchId_++;
    window_.touchDown(id, point);
    window_.touchUp(id, point);
    return true;
}

bool ViewDriver::tap(View& view) { return tapAt(view, view.bounds()); }

bool ViewDriver::longPress(View& view) {
    Point point;
    if (!reachablePoint(view, view.bounds(), point)) return false;
    int id = nextTouchId_++;
    window_.touchDown(id, point);
    wait_(0.6);
    window_.touchUp(id, point);
    return true;
}

void ViewDriver::stroke(Point start, Point distance, TimeInterval duration, TimeInterval hold) {
    constexpr int kSteps = 10;
    int id = nextTouchId_++;
    window_.touchDown(id, start);
    Point at = start;
    for (int step = 1; step <= kSteps; ++step) {
        if (duration > 0) wait_(duration / kSteps);
        at = {start.x + distance.x * step / kSteps, start.y + distance.y * step / kSteps};
        window_.touchMove(id, at);
    }
    if (hold > 0) wait_(hold);
    window_.touchUp(id, at);
}

bool ViewDriver::swipe(View& view, SwipeDirection direction) {
    Point start;
    if (!reachablePoint(view, view.bounds(), start)) return false;
    constexpr double kDistance = 80;
    double dx = direction == SwipeRight ? 1 : direction == SwipeLeft ? -1 : 0;
    double dy = direction == SwipeDown ? 1 : direction == SwipeUp ? -1 : 0;
    stroke(start, {dx * kDistance, dy * kDistance}, 0, 0);
    return true;
}

bool ViewDriver::drag(View& view, Point distance) {
    Point start;
    if (!reachablePoint(view, view.bounds(), start, true)) return false;
    stroke(start, distance, kDragDuration, kHoldBeforeLifting);
    return true;
}

bool ViewDriver::drag(Point from, Point distance) {
    settle();
    problem_.clear();
    if (!window_.bounds().contains(from)) {
        problem_ = "outside the window";
        return false;
    }
    stroke(from, distance, kDragDuration, kHoldBeforeLifting);
    return true;
}

bool ViewDriver::flick(View& view, Point distance) {
    Point start;
    if (!reachablePoint(view, view.bounds(), start, true)) return false;
    stroke(start, distance, kFlickDuration, 0);
    return true;
}

bool ViewDriver::toggleSwitch(Switch& control) { return tap(control); }

bool ViewDriver::chooseSegment(SegmentedControl& control, int index) {
    if (index < 0 || index >= control.numberOfSegments()) {
        problem_ = "no such segment";
        return false;
    }
    return tapAt(control, control.segmentRect(index));
}

bool ViewDriver::typeText(const std::string& text) {
    if (!window_.firstResponder()) {
        problem_ = "no first responder";
        return false;
    }
    window_.typeText(text);
    return true;
}

}  // namespace hv
