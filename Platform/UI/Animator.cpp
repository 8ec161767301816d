/*
 * Runs block animations from one shared instance. animate() pushes a block, runs the changes,
 * during which view setters record their motions against the innermost block, then pops it and
 * queues the completion. One timer is set for the earliest end among views and completions; when
 * it fires, finishDue() settles what has ended, rearms the timer and runs the due completions.
 */
#include "Animator.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "View.h"
#include "Window.h"

namespace hv {

Animator& Animator::shared() {
    // Lives as long as the process, like the main loop it runs on.
    static Animator* animator = new Animator;
    return *animator;
}

Animator::Animator() : speed_(speedFromEnvironment()), finish_([this] { finishDue(); }, RunLoop::main()) {}

double Animator::speedFromEnvironment() {
    const char* given = std::getenv("HOVRA_ANIMATION_SPEED");
    if (!given || !*given) return 1;
    char* end = nullptr;
    double speed = std::strtod(given, &end);
    // Trailing text such as "2x" is refused, and writing the test as !(speed > 0) also refuses
    // NaN, which a plain speed <= 0 would let through.
    if (*end != '\0' || !(speed > 0) || speed > 1e6) {
        HVLog("HOVRA_ANIMATION_SPEED '%s' is no positive factor; the animations keep their pace", given);
        return 1;
    }
    return speed;
}

void Animator::animate(double duration, AnimationCurve curve, const std::function<void()>& changes,
                       Completion completion) {
    animate(duration, 0, curve, changes, std::move(completion));
}

void Animator::animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
                       Completion completion) {
    Animator& self = shared();
    // At speed 2, a 0.3 second animation takes 0.15, and its delay is halved too.
    duration /= self.speed_;
    delay /= self.speed_;
    double now = Clock::shared().now();
    double start = now + std::max(delay, 0.0);
    self.blocks_.push_back({duration, curve, start, delay > 0});
    changes();
    // Read back from the stack because movesInBlock() sets its flags there, and a nested animate()
    // may have reallocated the vector meanwhile. Nested blocks have popped themselves by now, so
    // the last one is this block.
    Block done = self.blocks_.back();
    self.blocks_.pop_back();
    // Only a block that met views outside a window and moved none ends now. One that touched no
    // view at all still waits out its delay and duration, so it can serve as a timer.
    double end = done.leftStill && !done.moved ? now : start + std::max(duration, 0.0);
    if (completion) self.completions_.push_back({end, std::move(completion)});
    self.scheduleNext();
}

bool Animator::movesInBlock(View& view) {
    Block& block = blocks_.back();
    if (!view.window()) {
        block.leftStill = true;
        return false;
    }
    block.moved = true;
    return true;
}

bool Animator::isAnimatingIn(const Window& window) const {
    return std::any_of(views_.begin(), views_.end(), [&](auto& weak) {
        auto view = weak.lock();
        return view && view->window() == &window;
    });
}

Registration Animator::keepBusy() {
    ++heldBusy_;
    return Registration([this] { --heldBusy_; });
}

void Animator::track(View& view) {
    std::weak_ptr<View> weak = view.weak_from_this();
    // A view not owned by a shared_ptr cannot be held weakly, so it is not tracked.
    if (weak.expired()) return;
    bool known = std::any_of(views_.begin(), views_.end(), [&](auto& w) { return w.lock().get() == &view; });
    if (!known) views_.push_back(weak);
}

void Animator::invalidateAnimatingViews() {
    for (auto& weak : views_) {
        auto view = weak.lock();
        if (view && view->superview()) {
            // Marked in the superview, since a moving view can draw outside its own bounds there;
            // a root has no superview and marks itself.
            view->superview()->setNeedsDisplayInRect(view->animatedRegionInSuperview());
        } else if (view) {
            view->setNeedsDisplay();
        }
    }
}

void Animator::finishDue() {
    double now = Clock::shared().now();
    // The last frame of each finished animation is drawn at its model values.
    invalidateAnimatingViews();
    std::erase_if(views_, [now](auto& weak) {
        auto view = weak.lock();
        return !view || !view->finishAnimationsBy(now);
    });
    // Due completions are moved out before any runs, because one may call animate() and so change
    // completions_ while it is being walked.
    std::vector<Completion> due;
    std::erase_if(completions_, [&](PendingCompletion& pending) {
        if (pending.due > now) return false;
        due.push_back(std::move(pending.completion));
        return true;
    });
    scheduleNext();
    for (auto& completion : due) completion(true);
}

void Animator::scheduleNext() {
    double next = std::numeric_limits<double>::infinity();
    for (auto& pending : completions_) next = std::min(next, pending.due);
    for (auto& weak : views_) {
        if (auto view = weak.lock()) next = std::min(next, view->nextAnimationEnd());
    }
    if (next == std::numeric_limits<double>::infinity()) {
        finish_.cancel();
    } else {
        finish_.scheduleAt(next);
    }
}

}  // namespace hv
