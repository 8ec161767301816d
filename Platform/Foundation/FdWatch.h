#pragma once

#include <functional>

#include "RunLoop.h"

namespace hv {

// Watches one file descriptor for poll() events on a run loop until
// destroyed; it does not own the descriptor. The handler receives the
// returned events. Its loop's thread only.
class FdWatch : private RunLoop::WatchSlot {
public:
    FdWatch(int fd, short events, std::function<void(short revents)> handler, RunLoop& loop = RunLoop::current());
    ~FdWatch() override;
    FdWatch(const FdWatch&) = delete;
    FdWatch& operator=(const FdWatch&) = delete;

    int fd() const { return WatchSlot::fd; }
    void setEvents(short events) { WatchSlot::events = events; }
    short events() const { return WatchSlot::events; }

private:
    void ready(short revents) override { handler_(revents); }

    std::function<void(short)> handler_;
    RunLoop* loop_;
};

}  // namespace hv
