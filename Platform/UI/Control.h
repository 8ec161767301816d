#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Foundation/Selector.h"
#include "View.h"

namespace hv {

// Control states, combinable as on the platform.
enum ControlState : unsigned { StateNormal = 0, StateHighlighted = 1, StateDisabled = 2, StateSelected = 4 };

enum ControlEvent : unsigned {
    TouchDown = 1 << 0,
    TouchDragInside = 1 << 2,
    TouchDragOutside = 1 << 3,
    // The finger crossing the control's edge, inward and outward.
    TouchDragEnter = 1 << 4,
    TouchDragExit = 1 << 5,
    TouchUpInside = 1 << 6,
    TouchUpOutside = 1 << 7,
    TouchCancel = 1 << 8,
    ValueChanged = 1 << 12,
};

// The platform's control: tracks a touch (highlighted while the finger is
// down inside) and sends its events to the actions added for them (target
// and action). A disabled control takes no touches: they pass to what is
// behind it. Main thread only.
//
// A target that is shared-owned (a view, a screen; see TargetWatch) is watched:
// once it is gone its actions do nothing, so a tap never reaches a screen
// that was closed while its control lived on.
class Control : public View {
public:
    using Action = std::function<void(Control&)>;
    using View::View;
    std::string className() const override { return "Control"; }

    template <class Target>
    void addTarget(Target* target, Action action, unsigned events) {
        addAction(target, watch(target), MethodKey(), std::move(action), events);
    }
    // The target's method as the action. A control keeps one registration
    // of a target's method: adding it again only adds the events, so a
    // screen may set its controls up as often as it likes.
    template <class Target>
    void addTarget(Target* target, void (Target::*method)(Control&), unsigned events) {
        addAction(target, watch(target), MethodKey(method), [target, method](Control& sender) { (target->*method)(sender); },
                  events);
    }
    template <class Target>
    void addTarget(Target* target, void (Target::*method)(), unsigned events) {
        addAction(target, watch(target), MethodKey(method), [target, method](Control&) { (target->*method)(); }, events);
    }
    // Takes the target's actions off the events (nullptr: every target's).
    void removeTarget(const void* target, unsigned events);
    // Takes every action of the target off.
    void removeTarget(const void* target);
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
    // Hooks of the tracking; the default tracks any touch. A tracking
    // cancelled (a scroll view took the touch) ends in cancelTracking
    // instead of endTracking, before TouchCancel goes out.
    virtual bool beginTracking(const Touch&) { return true; }
    virtual void continueTracking(const Touch&) {}
    virtual void endTracking(const Touch&) {}
    virtual void cancelTracking() {}
    bool touchInside(const Touch& touch) const;

private:
    // Tells two of a target's methods apart; empty for an action given as a
    // function, which is never taken for another.
    class MethodKey {
    public:
        MethodKey() = default;
        template <class Method>
        explicit MethodKey(Method method) : method_(std::make_shared<Method>(method)), same_(&same<Method>) {}
        bool operator==(const MethodKey& other) const {
            return same_ && same_ == other.same_ && same_(method_.get(), other.method_.get());
        }

    private:
        template <class Method>
        static bool same(const void* one, const void* other) {
            return *static_cast<const Method*>(one) == *static_cast<const Method*>(other);
        }
        std::shared_ptr<const void> method_;
        bool (*same_)(const void*, const void*) = nullptr;
    };
    struct TargetAction {
        const void* target;
        TargetWatch watch;
        MethodKey method;
        Action action;
        unsigned events;
    };
    void addAction(const void* target, TargetWatch watch, MethodKey method, Action action, unsigned events);
    std::vector<TargetAction> actions_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool tracking_ = false;
    // Where the tracked finger was at its last event, for enter and exit.
    bool touchWasInside_ = false;
};

}  // namespace hv
