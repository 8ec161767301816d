/*
 * Keeps a list of modes in step with the segments: entry i of states_ belongs to segment i. A
 * choice by the user arrives as ValueChanged and runs executeAction, which looks up the selected
 * entry. Setting a mode in code takes that registration away around the selection change.
 */
#include "NPUISegmentedControl.h"

#include <algorithm>

namespace hv {

NPUISegmentedControl::NPUISegmentedControl(const Rect& frame) : SegmentedControl({}, frame) { processActiveState(); }

void NPUISegmentedControl::processActiveState() {
    addTarget(this, &NPUISegmentedControl::executeAction, ValueChanged);
}

void NPUISegmentedControl::clearActiveState() { removeTarget(this); }

void NPUISegmentedControl::addState(const Value& mode, Selector<void(Control&)> action,
                                    std::shared_ptr<DrawableImage> image) {
    if (NPUIButtonState* existing = findState(mode)) {
        existing->action = std::move(action);
        existing->image = image;
        // The distance from the start of the vector is the segment number: 2 for the third mode
        // added.
        setImage(std::move(image), int(existing - states_.data()));
        return;
    }
    // The image is copied here and moved only in the next call, so both the entry and the segment
    // get it.
    states_.push_back({mode, std::move(action), image, ""});
    insertSegmentWithImage(std::move(image), numberOfSegments(), false);
}

void NPUISegmentedControl::setAccessibilityLabelForMode(const std::string& text, const Value& mode) {
    NPUIButtonState* state = findState(mode);
    if (!state) return;
    state->accessibilityLabel = text;
    setAccessibilityLabelForSegment(text, int(state - states_.data()));
}

// The pointer leads into states_, so it holds only until a new mode is added, which may move the
// entries.
NPUIButtonState* NPUISegmentedControl::findState(const Value& mode) {
    auto found = std::find_if(states_.begin(), states_.end(), [&](const NPUIButtonState& state) { return state.mode == mode; });
    return found == states_.end() ? nullptr : &*found;
}

Value NPUISegmentedControl::mode() const {
    int selected = selectedSegmentIndex();
    if (selected < 0 || size_t(selected) >= states_.size()) return Value();
    return states_[size_t(selected)].mode;
}

void NPUISegmentedControl::setMode(const Value& mode) {
    if (mode == this->mode()) return;
    NPUIButtonState* state = findState(mode);
    if (!state) return;
    // Both early returns come before this, so the registration is never left off.
    clearActiveState();
    setSelectedSegmentIndex(int(state - states_.data()));
    processActiveState();
}

void NPUISegmentedControl::executeAction() {
    int selected = selectedSegmentIndex();
    if (selected < 0 || size_t(selected) >= states_.size()) return;
    // A copy: the action may change the states.
    Selector<void(Control&)> action = states_[size_t(selected)].action;
    action(*this);
}

}  // namespace hv
