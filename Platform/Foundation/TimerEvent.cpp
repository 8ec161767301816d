/*
 * Puts a callback on a run loop through one timer slot: every way of scheduling ends in
 * scheduleAt(), negative delays count as zero, and the destructor cancels what is still queued.
 */
#include "TimerEvent.h"

#include <algorithm>

namespace hv {

TimerEvent::TimerEvent(std::function<void()> callback, RunLoop& loop) : callback_(std::move(callback)), loop_(&loop) {}

TimerEvent::~TimerEvent() { cancel(); }

void TimerEvent::schedule(TimeInterval delay) { scheduleAt(Clock::shared().now() + std::max(delay, 0.0)); }

void TimerEvent::scheduleAt(TimeInterval deadline) { loop_->addTimer(*this, deadline); }

void TimerEvent::scheduleIfIdle(TimeInterval delay) {
    if (!isPending()) schedule(delay);
}

void TimerEvent::cancel() { loop_->removeTimer(*this); }

void TimerEvent::elapsed() { callback_(); }

}  // namespace hv
