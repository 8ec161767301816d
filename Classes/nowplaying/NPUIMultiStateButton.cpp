/*
 * Switches one button between stored states: setMode looks a state up by its mode, takes the old
 * state's action off the control, then registers the new one's and shows its image and label. The
 * active state is kept as an index into states_, so it survives the vector growing when addState
 * appends. States are appended or updated in place, which keeps that index on the same mode.
 */
#include "NPUIMultiStateButton.h"

#include <algorithm>

namespace hv {

NPUIMultiStateButton::NPUIMultiStateButton(const Rect& frame) : Button(frame) { setShowsTouchWhenHighlighted(true); }

std::string NPUIMultiStateButton::dumpedState() const {
    Value active = mode();
    return active.isNil() ? std::string() : "mode=" + active.description();
}

void NPUIMultiStateButton::addState(const Value& mode, const void* target, Selector<void(Control&)> action,
                                    std::shared_ptr<DrawableImage> image) {
    NPUIButtonState* state = findState(mode);
    if (!state) {
        states_.push_back({mode, std::move(action), std::move(image), "", target});
        return;
    }
    // The offset from the vector's start is the state's index: the third state gives 2, and the -1
    // of no active mode never matches.
    bool isActive = active_ == int(state - states_.data());
    // The old registration goes with the old target.
    if (isActive) removeTarget(actionKey(*state), TouchUpInside);
    state->action = std::move(action);
    state->target = target;
    state->image = std::move(image);
    if (isActive) processActiveState();
}

NPUIButtonState* NPUIMultiStateButton::findState(const Value& mode) {
    auto found = std::find_if(states_.begin(), states_.end(), [&](const NPUIButtonState& state) { return state.mode == mode; });
    return found == states_.end() ? nullptr : &*found;
}

Value NPUIMultiStateButton::mode() const { return active_ < 0 ? Value() : states_[size_t(active_)].mode; }

void NPUIMultiStateButton::setMode(const Value& mode) {
    // mode() is nil while nothing is active, so the index is tested first; otherwise a state
    // stored under nil would pass for the active one.
    if (active_ >= 0 && mode == this->mode()) return;
    NPUIButtonState* state = findState(mode);
    if (!state) return;
    // Must run before active_ changes, because it finds the registration to remove through the old
    // index.
    clearActiveState();
    active_ = int(state - states_.data());
    processActiveState();
}

void NPUIMultiStateButton::setAccessibilityLabelForMode(const std::string& text, const Value& mode) {
    if (NPUIButtonState* state = findState(mode)) state->accessibilityLabel = text;
}

void NPUIMultiStateButton::setAccessibilityMode(const Value& mode) {
    if (active_ >= 0 && mode == this->mode()) return;
    if (NPUIButtonState* state = findState(mode)) setAccessibilityLabel(state->accessibilityLabel);
}

void NPUIMultiStateButton::clearActiveState() {
    if (active_ >= 0) removeTarget(actionKey(states_[size_t(active_)]));
}

void NPUIMultiStateButton::processActiveState() {
    const NPUIButtonState& state = states_[size_t(active_)];
    setImage(state.image, StateNormal);
    // A state without a label leaves the previously spoken one in place.
    if (!state.accessibilityLabel.empty()) setAccessibilityLabel(state.accessibilityLabel);
    // The control keeps every function added, so the state's earlier
    // registration goes first: applying a state again must not double its
    // command.
    removeTarget(actionKey(state), TouchUpInside);
    // The lambda holds its own copy of the action, so it does not depend on states_ staying where
    // it is.
    addTarget(actionKey(state), [action = state.action](Control& sender) { action(sender); }, TouchUpInside);
    if (hold_) {
        addTarget(this, &NPUIMultiStateButton::cancelHold, TouchUpInside | TouchCancel | TouchDragExit);
        addTarget(this, &NPUIMultiStateButton::startHold, TouchDown);
    }
}

const void* NPUIMultiStateButton::actionKey(const NPUIButtonState& state) const {
    return state.target ? state.target : this;
}

// A release after 0.3 s cancels the pending call; one after 0.6 s comes too late, since it fired
// at 0.5 s.
void NPUIMultiStateButton::startHold() { delayed_.perform("doFireHold", kHoldDelay, [this] { fireHold(); }); }

void NPUIMultiStateButton::cancelHold() { delayed_.cancel("doFireHold"); }

void NPUIMultiStateButton::fireHold() {
    // A copy: the hold action may set the button up again.
    Selector<void(Control&)> hold = hold_;
    hold(*this);
}

}  // namespace hv
