#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/tablescreen/NPUIButtonState.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/UI/Button.h"

namespace hv {

// A button with named modes ("play"/"pause", "on"/"off", the repeat and
// shuffle modes, "custom"), each with its own action, image and
// accessibility label; the active mode's action runs on touch up inside.
// An optional press-and-hold action fires once a finger has stayed down
// kHoldDelay; a release inside after it still runs the mode's action. The
// active mode's action is registered once however often its state is
// applied again. Main thread only.
class NPUIMultiStateButton : public Button {
public:
    static constexpr double kHoldDelay = 0.5;

    explicit NPUIMultiStateButton(const Rect& frame = {});
    std::string className() const override { return "NPUIMultiStateButton"; }
    // "mode=<the active mode>" for the tree dump.
    std::string dumpedState() const override;

    // Adds a mode, or updates the one of that mode in place (action, target,
    // image). Updating the active mode shows it at once; adding never
    // activates a mode.
    template <class Target>
    void addStateWithMode(const Value& mode, Target* target, std::function<void(Control&)> action,
                          std::shared_ptr<DrawableImage> image) {
        addState(mode, target, Selector<void(Control&)>(std::move(action), watch(target)), std::move(image));
    }
    // Activates the mode's state; nothing for the active mode or an unknown one.
    void setMode(const Value& mode);
    // The active mode; nil when none is active.
    Value mode() const;
    // The mode's label, shown from its next activation; nothing for an unknown mode.
    void setAccessibilityLabelForMode(const std::string& text, const Value& mode);
    // Speaks another mode's label without switching to it.
    void setAccessibilityMode(const Value& mode);
    // Set before the first setMode: the hold wiring comes with an activation.
    template <class Target>
    void setHoldTarget(Target* target, std::function<void(Control&)> action) {
        hold_ = Selector<void(Control&)>(std::move(action), watch(target));
    }

    NPUIButtonState* findState(const Value& mode);
    const std::vector<NPUIButtonState>& states() const { return states_; }

private:
    void addState(const Value& mode, const void* target, Selector<void(Control&)> action,
                  std::shared_ptr<DrawableImage> image);
    // Every action of the active state's target off the button.
    void clearActiveState();
    void processActiveState();
    // What a state's action is registered under: its target, else the button.
    const void* actionKey(const NPUIButtonState& state) const;
    void startHold();
    void cancelHold();
    void fireHold();

    std::vector<NPUIButtonState> states_;
    // Index into states_; -1 when none is active.
    int active_ = -1;
    Selector<void(Control&)> hold_;
    DelayedCalls delayed_;
};

}  // namespace hv
