#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Geometry.h"
#include "Responder.h"

namespace hv {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// The platform's gesture recogniser. Touches reach it before its view (the
// view hit or one of its ancestors); once it recognises, its actions run and,
// with cancelsTouchesInView, the view's own touch tracking is cancelled.
// Owned by its view. Main thread only.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;
    virtual ~GestureRecognizer() = default;

    void addTarget(Action action) { actions_.push_back({nullptr, std::move(action)}); }
    // An action that removeTarget can take away again by its target.
    void addTarget(const void* target, Action action) { actions_.push_back({target, std::move(action)}); }
    // The platform's removeTarget:action:: the target's actions go; nullptr
    // takes every action (a reused view's recogniser then gets its new one).
    void removeTarget(const void* target);
    // The delegate's gestureRecognizer:shouldReceiveTouch:; none receives all.
    void setShouldReceiveTouch(std::function<bool(GestureRecognizer&, const Touch&)> filter) {
        shouldReceiveTouch_ = std::move(filter);
    }
    bool shouldReceiveTouch(const Touch& touch) {
        return enabled_ && (!shouldReceiveTouch_ || shouldReceiveTouch_(*this, touch));
    }
    // The delegate's gestureRecognizerShouldBegin:; asked when the gesture
    // would be recognised, and it fails instead on no. None lets all begin.
    void setShouldBegin(std::function<bool(GestureRecognizer&)> ask) { shouldBegin_ = std::move(ask); }

    // The platform's requireGestureRecognizerToFail: this one is recognised
    // only once the other has failed (a tap waits for a long press to give
    // up), and fails when the other is recognised. Both shared-owned.
    void requireToFail(const std::shared_ptr<GestureRecognizer>& other);

    GestureState state() const { return state_; }
    View* view() const { return view_; }
    void setView(View* view) { view_ = view; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // Where the gesture is (the centroid of its touches) in the view's coordinates.
    Point locationInView(const View* view) const;
    // Ended, cancelled or failed: it hears nothing more until reset.
    bool isFinished() const {
        return state_ == GestureState::Ended || state_ == GestureState::Cancelled || state_ == GestureState::Failed;
    }
    bool hasRecognized() const { return state_ == GestureState::Began || state_ == GestureState::Changed || state_ == GestureState::Ended; }

    // How far a finger may move and still be a tap or a press.
    static constexpr double kAllowableMovement = 10;

    virtual void touchesBegan(const TouchList& touches);
    virtual void touchesMoved(const TouchList& touches);
    virtual void touchesEnded(const TouchList& touches);
    virtual void touchesCancelled(const TouchList& touches);
    // A desktop's secondary click (a right click) on the view: whether this
    // recogniser takes its touch as its gesture recognised at once. None
    // does but a long press: a right click opens what a press held opens.
    virtual bool takeSecondaryClick(const TouchList&) { return false; }
    // Back to Possible once every touch of the gesture has ended.
    virtual void reset();

protected:
    // Moves to the state and runs the actions when it is one they hear.
    void setState(GestureState state);
    const std::vector<Touch*>& touches() const { return touches_; }

private:
    void settleWaiting();
    struct Target {
        const void* target;
        Action action;
    };
    std::vector<Target> actions_;
    std::function<bool(GestureRecognizer&, const Touch&)> shouldReceiveTouch_;
    std::function<bool(GestureRecognizer&)> shouldBegin_;
    GestureState state_ = GestureState::Possible;
    View* view_ = nullptr;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::vector<Touch*> touches_;
    std::weak_ptr<GestureRecognizer> required_;
    // Those that wait for this one to fail.
    std::vector<std::weak_ptr<GestureRecognizer>> waiting_;
    // The recognised state held back while the required one may still win.
    GestureState held_ = GestureState::Possible;
};

}  // namespace hv
