#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "AnimationCurve.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "ViewAnimations.h"

namespace hv {

class View;
class Window;

// The platform's block animations. The changes made inside animate() take
// their model values at once; what is drawn (the presentation values) goes
// from the old values to them along the curve over the duration, read from
// Clock::shared(), so tests advance a ManualClock and read both. As on the
// platform, only a view in a window moves: a change of one in none is drawn
// at once, and a block that changed only such views is done on the loop's
// next turn. Each completion runs once, on the main run loop, when its
// animation is done. Main thread only.
class Animator {
public:
    using Completion = std::function<void(bool finished)>;

    static Animator& shared();
    static void animate(double duration, AnimationCurve curve, const std::function<void()>& changes,
                        Completion completion = {});
    static void animate(double duration, const std::function<void()>& changes, Completion completion = {}) {
        animate(duration, AnimationCurve::EaseInOut, changes, std::move(completion));
    }
    // The same starting delay seconds from now: the model values change at
    // once, what is drawn moves from the old model value once it starts
    // (what was moving there goes on until then), and the completion runs
    // at its end.
    static void animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
                        Completion completion = {});

    // Called by a view's setter: inside an animation block the property
    // starts moving from the value shown now (a delayed one from its old
    // model value).
    template <class T>
    void record(View& view, PropertyAnimation<T>& animation, const T& shownNow, const T& oldModel) {
        if (blocks_.empty() || blocks_.back().duration <= 0 || !movesInBlock(view)) return;
        const Block& block = blocks_.back();
        if (!block.delayed) {
            animation = {{shownNow, block.start, block.duration, block.curve, true}, {}};
        } else {
            animation = {{oldModel, block.start, block.duration, block.curve, true}, animation};
        }
        track(view);
    }

    // How long the platform's screen transitions take (push, pop, modal
    // sheets, popovers).
    static constexpr double kTransitionDuration = 0.3;

    // How many times quicker than asked every animation runs, its delay
    // too: HOVRA_ANIMATION_SPEED, read once as the animator is made, so that
    // a scripted run spends no time watching motions that only pace the eye
    // (they end where they would, sooner). 1 when unset or unusable.
    double speed() const { return speed_; }
    static double speedFromEnvironment();
    // For tests, which run on a manual clock; 1 restores the normal pace.
    void setSpeed(double speed) { speed_ = speed; }

    bool isAnimating() const { return !views_.empty(); }
    // Something moves in that window: it is shown at every frame meanwhile.
    bool isAnimatingIn(const Window& window) const;
    // Something still moves or a completion is still to run.
    bool isBusy() const { return isAnimating() || !completions_.empty() || heldBusy_ > 0; }
    // Motions that views run on their own (a scroll view's glide) count as
    // busy while the token is held.
    Registration keepBusy();
    // Marks what the running animations cover for repainting.
    void invalidateAnimatingViews();

private:
    Animator();
    struct Block {
        double duration;
        AnimationCurve curve;
        double start;
        bool delayed;
        // What the changes touched: views in a window, which move, and
        // views in none, which do not.
        bool moved = false;
        bool leftStill = false;
    };
    struct PendingCompletion {
        double due;
        Completion completion;
    };
    // Whether the view's change in the innermost block moves, noting it there.
    bool movesInBlock(View& view);
    void track(View& view);
    void finishDue();
    void scheduleNext();

    std::vector<Block> blocks_;
    std::vector<std::weak_ptr<View>> views_;
    std::vector<PendingCompletion> completions_;
    int heldBusy_ = 0;
    double speed_;
    TimerEvent finish_;
};

}  // namespace hv
