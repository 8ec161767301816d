/*
 * Keeps the waiting calls in a vector sorted by deadline, with a single timer set for the front
 * one. Adding and cancelling both end in armTimer(), which brings the timer back in step with the
 * front; when it fires, runEarliest() takes out that one call and runs it.
 */
#include "DelayedCalls.h"

#include <algorithm>

namespace hv {

DelayedCalls::DelayedCalls(RunLoop& loop) : timer_([this] { runEarliest(); }, loop) {}

void DelayedCalls::perform(std::string_view name, const Value& argument, TimeInterval delay,
                           std::function<void()> fn) {
    // A negative delay counts as zero, so a delay of -2 gives the same deadline as 0.
    Call call{Clock::shared().now() + std::max(delay, 0.0), nextSequence_++, std::string(name), argument,
              std::move(fn)};
    // upper_bound finds the place after equal deadlines, which keeps calls due at the same time in
    // the order of their making: a new 5.0 among 3.0, 5.0 and 8.0 goes in just before 8.0.
    auto later = std::upper_bound(calls_.begin(), calls_.end(), call, [](const Call& a, const Call& b) {
        return a.deadline < b.deadline;
    });
    calls_.insert(later, std::move(call));
    armTimer();
}

template <class Matches>
void DelayedCalls::cancelWhere(Matches matches) {
    std::erase_if(calls_, matches);
    armTimer();
}

void DelayedCalls::cancel() {
    cancelWhere([](const Call&) { return true; });
}

void DelayedCalls::cancel(std::string_view name) {
    cancelWhere([&](const Call& call) { return call.name == name; });
}

void DelayedCalls::cancel(std::string_view name, const Value& argument) {
    cancelWhere([&](const Call& call) { return call.name == name && call.argument.isEqual(argument); });
}

bool DelayedCalls::has(std::string_view name) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& call) { return call.name == name; });
}

void DelayedCalls::armTimer() {
    if (calls_.empty()) {
        timer_.cancel();
    } else if (!timer_.isPending() || timer_.deadline() != calls_.front().deadline) {
        timer_.scheduleAt(calls_.front().deadline);
    }
}

// The call leaves the table and the timer is armed for the next before the
// call runs: it may change the table, or destroy its owner with the table.
void DelayedCalls::runEarliest() {
    if (calls_.empty()) return;
    std::function<void()> fn = std::move(calls_.front().fn);
    calls_.erase(calls_.begin());
    armTimer();
    fn();
}

}  // namespace hv
