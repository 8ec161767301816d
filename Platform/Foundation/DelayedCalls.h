#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "TimerEvent.h"
#include "Value.h"

namespace hv {

// The platform's delayed calls ("perform after delay"), keyed by name and
// argument so that they can be cancelled the way the platform cancels them,
// as a member of the object they belong to. The table holds one TimerEvent
// for its earliest call, so destroying the table cancels every call still
// waiting. Calls run in the order of their times, then of their making, one
// per turn of the loop. Its loop's thread only.
class DelayedCalls {
public:
    explicit DelayedCalls(RunLoop& loop = RunLoop::current());
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;

    void perform(std::string_view name, const Value& argument, TimeInterval delay, std::function<void()> fn);
    void perform(std::string_view name, TimeInterval delay, std::function<void()> fn) {
        perform(name, Value(), delay, std::move(fn));
    }
    // Every waiting call; those of a name; those of a name and an equal argument.
    void cancel();
    void cancel(std::string_view name);
    void cancel(std::string_view name, const Value& argument);
    bool has(std::string_view name) const;
    bool empty() const { return calls_.empty(); }

private:
    struct Call {
        TimeInterval deadline;
        uint64_t sequence;
        std::string name;
        Value argument;
        std::function<void()> fn;
    };
    template <class Matches>
    void cancelWhere(Matches matches);
    void runEarliest();
    void armTimer();

    std::vector<Call> calls_;  // earliest first
    uint64_t nextSequence_ = 0;
    TimerEvent timer_;
};

}  // namespace hv
