#pragma once

#include <functional>
#include <vector>

#include "View.h"

namespace hv {

// Control states, combinable as on the platform.
enum ControlState : unsigned { StateNormal = 0, StateHighlighted = 1, StateDisabled = 2, StateSelected = 4 };

enum ControlEvent : unsigned {
    TouchDown = 1 << 0,
    TouchDragInside = 1 << 2,
    TouchDragOutside = 1 << 3,
    TouchUpInside = 1 << 6,
    TouchUpOutside = 1 << 7,
    TouchCancel = 1 << 8,
    ValueChanged = 1 << 12,
};

// The platform's control: tracks a touch (highlighted while the finger is
// down inside) and sends its events to the actions added for them (target
// and action). A disabled control takes no touches: they pass to what is
// behind it. Main thread only.
class Control : public View {
public:
    using Action = std::function<void(Control&)>;
    using View::View;
    std::string className() const override { return "Control"; }

    // The target only identifies the action for removal.
    void addTarget(const void* target, Action action, unsigned events);
    void removeTarget(const void* target, unsigned events);
    void sendActionsForControlEvents(unsigned events);
    bool hasActions(unsigned events) const;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    unsigned state() const;
    bool isTracking() const { return tracking_; }

    View* hitTest(Point point) override;
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

protected:
    // Hooks of the tracking; the default tracks any touch.
    virtual bool beginTracking(const Touch&) { return true; }
    virtual void continueTracking(const Touch&) {}
    virtual void endTracking(const Touch&) {}
    bool touchInside(const Touch& touch) const;

private:
    struct TargetAction {
        const void* target;
        Action action;
        unsigned events;
    };
    std::vector<TargetAction> actions_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool tracking_ = false;
};

}  // namespace hv
