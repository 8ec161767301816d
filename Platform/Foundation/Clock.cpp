#include "Clock.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <vector>

#include "RunLoop.h"

namespace hv {

namespace {

std::mutex installMutex;
std::shared_ptr<Clock> installedClock;
// Every clock once installed: a thread may be inside a replaced clock at
// the moment it is replaced (the artwork loader's run loop lives as long as
// the process), so none is ever freed. There are a handful, one a test.
std::vector<std::shared_ptr<Clock>>* replacedClocks = new std::vector<std::shared_ptr<Clock>>;
std::atomic<Clock*> currentClock{nullptr};

}  // namespace

Clock& Clock::shared() {
    Clock* clock = currentClock.load(std::memory_order_acquire);
    if (clock) return *clock;
    static SystemClock systemClock;
    return systemClock;
}

void Clock::install(std::shared_ptr<Clock> clock) {
    std::lock_guard<std::mutex> lock(installMutex);
    currentClock.store(clock.get(), std::memory_order_release);
    if (installedClock) replacedClocks->push_back(std::move(installedClock));
    installedClock = std::move(clock);
}

Registration Clock::waitingUntil(TimeInterval) const { return {}; }

TimeInterval SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TimeInterval SystemClock::date() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

TimeInterval SystemClock::realWaitUntil(TimeInterval deadline) const {
    TimeInterval wait = deadline - now();
    return wait > 0 ? wait : 0;
}

struct ManualClock::State {
    mutable std::mutex mutex;
    TimeInterval elapsed = 0;
    TimeInterval startDate = 0;
    size_t waiters = 0;
};

ManualClock::ManualClock(TimeInterval startDate) : state_(std::make_shared<State>()) { state_->startDate = startDate; }

TimeInterval ManualClock::now() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Offset so that monotonic and wall times are never confused in tests.
    return 1000.0 + state_->elapsed;
}

TimeInterval ManualClock::date() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->startDate + state_->elapsed;
}

TimeInterval ManualClock::realWaitUntil(TimeInterval deadline) const {
    return deadline <= now() ? 0 : std::numeric_limits<TimeInterval>::infinity();
}

// Only a loop that sleeps for a time still to come asks.
Registration ManualClock::waitingUntil(TimeInterval) const {
    std::shared_ptr<State> state = state_;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        ++state->waiters;
    }
    return Registration([state] {
        std::lock_guard<std::mutex> lock(state->mutex);
        --state->waiters;
    });
}

size_t ManualClock::waiters() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->waiters;
}

void ManualClock::advance(TimeInterval seconds) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->elapsed += seconds;
    }
    RunLoop::wakeAll();
}

}  // namespace hv
