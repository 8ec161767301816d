#pragma once

#include <functional>

#include "RunLoop.h"

namespace hv {

// A one-shot timer on a run loop, a member of the object that uses it:
// scheduling again moves it, and cancelling or destroying it (also from
// inside its own callback) means it does not fire. Its loop's thread only.
class TimerEvent : private RunLoop::TimerSlot {
public:
    explicit TimerEvent(std::function<void()> callback, RunLoop& loop = RunLoop::current());
    ~TimerEvent() override;
    TimerEvent(const TimerEvent&) = delete;
    TimerEvent& operator=(const TimerEvent&) = delete;

    // Fires delay seconds of Clock::shared() from now (at once on the next
    // turn for 0 or less), replacing any earlier schedule.
    void schedule(TimeInterval delay);
    // Fires at that time of Clock::shared().now().
    void scheduleAt(TimeInterval deadline);
    // Schedules only when not already pending.
    void scheduleIfIdle(TimeInterval delay);
    void cancel();
    bool isPending() const { return queued; }
    // When it fires, in Clock::shared().now() time; meaningful while pending.
    TimeInterval deadline() const { return TimerSlot::deadline; }

private:
    void elapsed() override;

    std::function<void()> callback_;
    RunLoop* loop_;
};

}  // namespace hv
