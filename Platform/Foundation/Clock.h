#pragma once

#include <memory>

namespace hv {

// Seconds as a double, the platform's time interval.
using TimeInterval = double;

// The one source of time for every timer, delayed call and date. Tests install
// a ManualClock and advance it, so a 29 s interval passes in microseconds
// while real sockets keep working. Any thread, for every clock here, and for
// install(): a clock once installed lives until the process ends.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds; only differences mean anything.
    virtual TimeInterval now() const = 0;
    // Wall-clock seconds since 1970-01-01 00:00:00 UTC.
    virtual TimeInterval date() const = 0;
    // Real seconds a run loop may sleep before this clock reaches the
    // deadline; infinity when only advancing the clock can reach it.
    virtual TimeInterval realWaitUntil(TimeInterval deadline) const = 0;

    static Clock& shared();
    // nullptr restores the system clock.
    static void install(std::shared_ptr<Clock> clock);
};

class SystemClock final : public Clock {
public:
    TimeInterval now() const override;
    TimeInterval date() const override;
    TimeInterval realWaitUntil(TimeInterval deadline) const override;
};

// A clock that stands still until advanced. Advancing wakes every run loop,
// so timers that became due fire on their loop's next turn.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimeInterval startDate = 1797052400.0);
    TimeInterval now() const override;
    TimeInterval date() const override;
    TimeInterval realWaitUntil(TimeInterval deadline) const override;
    void advance(TimeInterval seconds);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace hv
