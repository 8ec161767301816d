#pragma once

#include <functional>

#include "RunLoop.h"

namespace hv {

// A repeating or one-shot timer with the platform's timer interface, owned
// by the object that uses it: destroying or invalidating it cancels it, also
// from inside its own callback. A repeating timer that fell behind fires
// once and moves on to its next multiple of the interval. Its loop's thread only.
class Timer : private RunLoop::TimerSlot {
public:
    Timer(TimeInterval interval, bool repeats, std::function<void(Timer&)> fn, RunLoop& loop = RunLoop::current());
    ~Timer() override;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void invalidate();
    bool isValid() const { return valid_; }
    TimeInterval interval() const { return interval_; }
    TimeInterval fireDate() const { return deadline; }  // in Clock::shared().now() time
    void setFireDate(TimeInterval date);
    // Calls the callback now; a one-shot timer is then invalid, a repeating
    // one keeps its schedule.
    void fire();

private:
    void elapsed() override;

    std::function<void(Timer&)> callback_;
    RunLoop* loop_;
    TimeInterval interval_;
    bool repeats_;
    bool valid_ = true;
};

}  // namespace hv
