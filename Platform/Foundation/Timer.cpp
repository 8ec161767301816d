/*
 * Runs a callback from a run loop's timer slot. The loop calls elapsed(), which sets the next
 * deadline or invalidates a one-shot timer before the callback runs; fire() leaves a repeating
 * schedule alone.
 */
#include "Timer.h"

#include <algorithm>
#include <cmath>

namespace hv {

Timer::Timer(TimeInterval interval, bool repeats, std::function<void(Timer&)> fn, RunLoop& loop)
    : callback_(std::move(fn)), loop_(&loop), interval_(std::max(interval, 0.0001)), repeats_(repeats) {
    loop_->addTimer(*this, Clock::shared().now() + std::max(interval, 0.0));
}

Timer::~Timer() { invalidate(); }

void Timer::invalidate() {
    valid_ = false;
    loop_->removeTimer(*this);
}

void Timer::setFireDate(TimeInterval date) {
    if (valid_) loop_->addTimer(*this, date);
}

void Timer::fire() {
    if (!valid_) return;
    if (!repeats_) invalidate();
    callback_(*this);
}

void Timer::elapsed() {
    if (!valid_) return;
    if (repeats_) {
        // Rescheduled before the call, so the callback may move or stop it.
        TimeInterval now = Clock::shared().now();
        // With deadline 10, interval 1 and now 12.5, this is floor(2.5) + 1 = 3, so the next
        // deadline is 13.
        TimeInterval missed = std::max(1.0, std::floor((now - deadline) / interval_) + 1);
        loop_->addTimer(*this, deadline + interval_ * missed);
    } else {
        invalidate();
    }
    callback_(*this);
}

}  // namespace hv
