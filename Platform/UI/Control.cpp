/*
 * Turns the touches of one finger into control events and passes them to the registered actions.
 * touchesBegan decides whether the touch is tracked; the later handlers do nothing unless it is.
 * Each handler updates the highlight and runs its tracking hook before sending events, so actions
 * see the control's new state.
 */
#include "Control.h"

#include <algorithm>

#include "Touch.h"

namespace hv {

void Control::addAction(const void* target, TargetWatch watch, MethodKey method, Action action, unsigned events) {
    auto same = std::find_if(actions_.begin(), actions_.end(),
                             [&](const TargetAction& entry) { return entry.target == target && entry.method == method; });
    // A known target and method only gains event bits; the new action and watch are dropped. An
    // empty MethodKey equals nothing, not even another empty one, so actions given as functions
    // are always appended.
    if (same != actions_.end()) {
        same->events |= events;
        return;
    }
    actions_.push_back({target, std::move(watch), std::move(method), std::move(action), events});
}

void Control::removeTarget(const void* target, unsigned events) {
    for (auto& entry : actions_) {
        // Clears only the given bits: an entry for TouchDown and TouchUpInside survives the
        // removal of TouchDown. Entries left without events are erased below.
        if (!target || entry.target == target) entry.events &= ~events;
    }
    std::erase_if(actions_, [](auto& entry) { return entry.events == 0; });
}

void Control::removeTarget(const void* target) { removeTarget(target, ~0u); }

void Control::sendActionsForControlEvents(unsigned events) {
    // An action may remove the control or change its actions.
    auto keep = weak_from_this().lock();
    // The loop runs over a copy, so an action added meanwhile waits for the next event, and one
    // removed meanwhile still runs now unless its target is gone.
    auto actions = actions_;
    for (auto& entry : actions) {
        if (!(entry.events & events)) continue;
        if (entry.watch.isGone()) continue;
        entry.action(*this);
    }
}

bool Control::hasActions(unsigned events) const {
    return std::any_of(actions_.begin(), actions_.end(), [&](auto& entry) { return entry.events & events; });
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

// Flags combine by bit: highlighted and selected together give 1 | 4 = 5.
unsigned Control::state() const {
    unsigned state = StateNormal;
    if (highlighted_) state |= StateHighlighted;
    if (!enabled_) state |= StateDisabled;
    if (selected_) state |= StateSelected;
    return state;
}

View* Control::hitTest(Point point) { return enabled_ ? View::hitTest(point) : nullptr; }

bool Control::touchInside(const Touch& touch) const { return pointInside(touch.locationInView(this)); }

void Control::touchesBegan(const TouchList& touches) {
    const Touch& touch = *touches.front();
    tracking_ = beginTracking(touch);
    if (!tracking_) return;
    touchWasInside_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(TouchDown);
}

void Control::touchesMoved(const TouchList& touches) {
    if (!tracking_) return;
    const Touch& touch = *touches.front();
    bool inside = touchInside(touch);
    // A crossing is reported together with the drag event of the new side: a finger leaving sends
    // TouchDragOutside and TouchDragExit in one call, so an action registered for both runs once.
    unsigned crossing = inside == touchWasInside_ ? 0u : inside ? TouchDragEnter : TouchDragExit;
    touchWasInside_ = inside;
    setHighlighted(inside);
    continueTracking(touch);
    sendActionsForControlEvents((inside ? TouchDragInside : TouchDragOutside) | crossing);
}

void Control::touchesEnded(const TouchList& touches) {
    if (!tracking_) return;
    const Touch& touch = *touches.front();
    // Cleared before the actions run, so they find isTracking() false.
    tracking_ = false;
    bool inside = touchInside(touch);
    setHighlighted(false);
    endTracking(touch);
    sendActionsForControlEvents(inside ? TouchUpInside : TouchUpOutside);
}

void Control::touchesCancelled(const TouchList&) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    cancelTracking();
    sendActionsForControlEvents(TouchCancel);
}

}  // namespace hv
