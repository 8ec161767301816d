#pragma once

#include <functional>

#include "RunLoop.h"

namespace hv {

// Wakes a run loop from any thread and runs the callback there, a member of
// the object that uses it. Several schedules before it runs make one call.
// schedule() may be called from any thread while the event exists; it is
// made, cancelled and destroyed on its loop's thread, and destroying it
// cancels a pending call.
class InjectEvent : private RunLoop::InjectSlot {
public:
    explicit InjectEvent(std::function<void()> callback, RunLoop& loop = RunLoop::current());
    ~InjectEvent() override;
    InjectEvent(const InjectEvent&) = delete;
    InjectEvent& operator=(const InjectEvent&) = delete;

    void schedule();
    void cancel();

private:
    void run() override;

    std::function<void()> callback_;
    RunLoop* loop_;
};

}  // namespace hv
