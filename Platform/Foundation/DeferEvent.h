#pragma once

#include <functional>

#include "RunLoop.h"

namespace hv {

// A call on the loop's next turn, a member of the object that uses it:
// scheduling it while pending changes nothing, cancelling or destroying it
// means it does not run. For work that must not run inside the current call
// stack (announcements, releases). Its loop's thread only.
class DeferEvent : private RunLoop::DeferSlot {
public:
    explicit DeferEvent(std::function<void()> callback, RunLoop& loop = RunLoop::current());
    ~DeferEvent() override;
    DeferEvent(const DeferEvent&) = delete;
    DeferEvent& operator=(const DeferEvent&) = delete;

    void schedule();
    void cancel();
    bool isPending() const { return queued; }

private:
    void run() override;

    std::function<void()> callback_;
    RunLoop* loop_;
};

}  // namespace hv
