#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Geometry.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Responder.h"

namespace hv {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// The platform's gesture recogniser. Touches reach it before its view (the
// view hit or one of its ancestors); once it recognises, its actions run and,
// with cancelsTouchesInView, the view's own touch tracking is cancelled.
// Owned by its view. Main thread only.
class GestureRecognizer {
public:
    using Action = std::function<void(GestureRecognizer&)>;
    virtual ~GestureRecognizer() = default;

    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    // The delegate's gestureRecognizer:shouldReceiveTouch:; none receives all.
    void setShouldReceiveTouch(std::function<bool(GestureRecognizer&, const Touch&)> filter) {
        shouldReceiveTouch_ = std::move(filter);
    }
    bool shouldReceiveTouch(const Touch& touch) {
        return enabled_ && (!shouldReceiveTouch_ || shouldReceiveTouch_(*this, touch));
    }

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

    virtual void touchesBegan(const TouchList& touches);
    virtual void touchesMoved(const TouchList& touches);
    virtual void touchesEnded(const TouchList& touches);
    virtual void touchesCancelled(const TouchList& touches);
    // Back to Possible once every touch of the gesture has ended.
    virtual void reset();

protected:
    // Moves to the state and runs the actions when it is one they hear.
    void setState(GestureState state);
    const std::vector<Touch*>& touches() const { return touches_; }

private:
    std::vector<Action> actions_;
    std::function<bool(GestureRecognizer&, const Touch&)> shouldReceiveTouch_;
    GestureState state_ = GestureState::Possible;
    View* view_ = nullptr;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::vector<Touch*> touches_;
};

// One quick tap: lifted within 10 points of where it went down.
class TapGestureRecognizer : public GestureRecognizer {
public:
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    static constexpr double kAllowableMovement = 10;
};

// A press held still for the minimum duration (0.5 s); it begins then,
// changes as the finger moves and ends when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    LongPressGestureRecognizer();
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void reset() override;
    static constexpr double kAllowableMovement = 10;

private:
    double minimumPressDuration_ = 0.5;
    TimerEvent pressed_;
};

enum SwipeDirection : unsigned { SwipeRight = 1, SwipeLeft = 2, SwipeUp = 4, SwipeDown = 8 };

// A quick stroke of at least 50 points in one of the allowed directions.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    static constexpr double kMinimumDistance = 50;

private:
    bool strokeDone(const Touch& touch) const;
    unsigned direction_ = SwipeRight;
};

// Two fingers moving apart or together; scale is the ratio of their
// distance now to their distance when the second went down.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    double scale() const { return scale_; }
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void reset() override;

private:
    double distance() const;
    double startDistance_ = 0;
    double scale_ = 1;
};

}  // namespace hv
