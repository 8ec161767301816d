#pragma once

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include "FdWatch.h"
#include "UniqueFd.h"

namespace hv {

// Hands signals to a handler on a run loop instead of running it inside the
// signal handler, where hardly anything may be done: the signal handler only
// writes the signal's number into a pipe that the loop watches. While the
// watch lives its signals' earlier dispositions are set aside; its end puts
// them back. One watch per signal at a time. Made and destroyed on its
// loop's thread; the signals may arrive on any thread.
class SignalWatch {
public:
    SignalWatch(std::vector<int> signals, std::function<void(int signal)> handler, RunLoop& loop = RunLoop::current());
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // False when no pipe could be made: then no signal is taken over.
    bool isWatching() const { return watch_ != nullptr; }

private:
    static void onSignal(int signal);
    void readSignals();

    std::function<void(int)> handler_;
    UniqueFd readEnd_;
    UniqueFd writeEnd_;
    std::vector<std::pair<int, struct sigaction>> previous_;
    std::unique_ptr<FdWatch> watch_;
};

}  // namespace hv
