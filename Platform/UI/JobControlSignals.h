#pragma once

#include <functional>

#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/SignalWatch.h"

namespace hv {

class DesktopLifeCycle;

// Ctrl-Z in the terminal: a stopped process cannot answer its servers, so
// SIGTSTP first puts the application away (its state stored: the
// background) and ends its background time, so that the work it held on to
// expires and its connections close; only on the loop's next turn, once
// that is done, does the process stop itself (SIGSTOP). SIGCONT brings it
// back to the foreground. Both are handled on the main loop,
// never inside the signal handler. Main thread only.
class JobControlSignals {
public:
    using ProcessStop = std::function<void()>;
    // stopProcess stops the process; tests give one that only records.
    explicit JobControlSignals(DesktopLifeCycle& lifeCycle, ProcessStop stopProcess = stopThisProcess);
    bool isWatching() const { return signals_.isWatching(); }

private:
    static void stopThisProcess();
    void handle(int signal);

    DesktopLifeCycle& lifeCycle_;
    ProcessStop stopProcess_;
    DeferEvent stopOnNextTurn_;
    SignalWatch signals_;
};

}  // namespace hv
