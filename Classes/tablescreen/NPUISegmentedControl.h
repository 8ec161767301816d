#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NPUIButtonState.h"
#include "Platform/UI/SegmentedControl.h"

namespace hv {

// The mode control list screens put into their navigation bar: one segment
// per named mode (a mode word with its action, image and accessibility
// label). Choosing a segment runs that mode's action once; setting a mode
// from code selects its segment without running it, also where the control
// reports selections made in code as value changes. Main thread only.
class NPUISegmentedControl : public SegmentedControl {
public:
    explicit NPUISegmentedControl(const Rect& frame = {});
    std::string className() const override { return "NPUISegmentedControl"; }

    // Adds the mode as a new segment at the end, or, for a mode it has,
    // replaces its action and image (the segment's image in place).
    template <class Target>
    void addStateWithMode(const Value& mode, Target* target, std::function<void(Control&)> action,
                          std::shared_ptr<DrawableImage> image) {
        addState(mode, Selector<void(Control&)>(std::move(action), watch(target)), std::move(image));
    }
    void setAccessibilityLabelForMode(const std::string& text, const Value& mode);
    NPUIButtonState* findState(const Value& mode);
    // The selected segment's mode word; nil without a selection.
    Value mode() const;
    // Selects the mode's segment without running its action; nothing for a
    // mode it does not have or the mode already selected.
    void setMode(const Value& mode);
    const std::vector<NPUIButtonState>& states() const { return states_; }

private:
    void addState(const Value& mode, Selector<void(Control&)> action, std::shared_ptr<DrawableImage> image);
    void executeAction();
    // The control's own registration for its value changes, removed while a
    // mode is set from code.
    void clearActiveState();
    void processActiveState();

    std::vector<NPUIButtonState> states_;
};

}  // namespace hv
