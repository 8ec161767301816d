#include "FrameSource.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "FrameEvent.h"
#include "Platform/Foundation/Clock.h"

namespace hv {

FrameSource& FrameSource::shared() {
    // Lives as long as the process, like the main loop it runs on.
    static FrameSource* source = new FrameSource;
    return *source;
}

FrameSource::FrameSource()
    : lastFrame_(-std::numeric_limits<TimeInterval>::infinity()), tick_([this] { frame(); }, RunLoop::main()) {}

Registration FrameSource::attachDisplayClock(std::function<void()> requestFrame) {
    uint64_t id = ++displayClockId_;
    displayClock_ = std::move(requestFrame);
    displayClockAsked_ = false;
    tick_.cancel();
    if (hasWaiting()) this->requestFrame();
    return Registration([this, id] { detachDisplayClock(id); });
}

void FrameSource::detachDisplayClock(uint64_t id) {
    if (id != displayClockId_) return;
    displayClock_ = nullptr;
    displayClockAsked_ = false;
    if (hasWaiting()) requestFrame();
}

void FrameSource::frame() {
    // A callback that turns the loop (a synchronous wait) meets no frame
    // inside this one: what waits then is asked for at its end.
    if (inFrame_) return;
    tick_.cancel();
    displayClockAsked_ = false;
    lastFrame_ = Clock::shared().now();
    inFrame_ = true;
    for (auto& events : waiting_) runPhase(events);
    inFrame_ = false;
    if (hasWaiting()) requestFrame();
}

void FrameSource::runPhase(std::deque<FrameEvent*>& events) {
    uint64_t pass = ++pass_;
    while (!events.empty() && events.front()->pass_ < pass) {
        FrameEvent* event = events.front();
        events.pop_front();
        event->queued_ = false;
        event->callback_();
    }
}

std::deque<FrameEvent*>& FrameSource::waitingFor(const FrameEvent& event) {
    return waiting_[size_t(event.phase_)];
}

bool FrameSource::hasWaiting() const {
    return std::any_of(waiting_.begin(), waiting_.end(), [](auto& events) { return !events.empty(); });
}

void FrameSource::add(FrameEvent& event) {
    if (event.queued_) return;
    event.queued_ = true;
    event.pass_ = pass_;
    waitingFor(event).push_back(&event);
    if (!inFrame_) requestFrame();
}

void FrameSource::remove(FrameEvent& event) {
    if (!event.queued_) return;
    event.queued_ = false;
    auto& events = waitingFor(event);
    events.erase(std::find(events.begin(), events.end(), &event));
    if (!hasWaiting()) tick_.cancel();
}

void FrameSource::requestFrame() {
    if (displayClock_) {
        if (!std::exchange(displayClockAsked_, true)) displayClock_();
    } else if (!tick_.isPending()) {
        tick_.scheduleAt(nextFrameTime());
    }
}

// A clock put in place after the last frame (a test's) starts afresh.
TimeInterval FrameSource::nextFrameTime() const {
    TimeInterval now = Clock::shared().now();
    return lastFrame_ <= now ? std::max(lastFrame_ + kFrameInterval, now) : now;
}

}  // namespace hv
