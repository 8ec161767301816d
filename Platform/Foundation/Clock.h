#pragma once

#include <cstddef>
#include <memory>

#include "Registration.h"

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
    // Held by a run loop while it sleeps until a deadline of this clock
    // (or until something else wakes it).
    [[nodiscard]] virtual Registration waitingUntil(TimeInterval deadline) const;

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
// so timers that became due fire on their loop's next turn. A test that
// drives another thread's timer advances once that thread waits for it:
// earlier, the timer would be set after the move, and its time never come.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimeInterval startDate = 1797052400.0);
    TimeInterval now() const override;
    TimeInterval date() const override;
    TimeInterval realWaitUntil(TimeInterval deadline) const override;
    Registration waitingUntil(TimeInterval deadline) const override;
    void advance(TimeInterval seconds);
    // How many run loops sleep now until a time only advancing reaches.
    size_t waiters() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace hv
