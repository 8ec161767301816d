#include "JobControlSignals.h"

#include <csignal>

#include "DesktopLifeCycle.h"
#include "Platform/Foundation/BackgroundExecution.h"

namespace hv {

JobControlSignals::JobControlSignals(DesktopLifeCycle& lifeCycle, ProcessStop stopProcess)
    : lifeCycle_(lifeCycle), stopProcess_(std::move(stopProcess)), stopOnNextTurn_([this] { stopProcess_(); }),
      signals_({SIGTSTP, SIGCONT}, [this](int signal) { handle(signal); }) {}

void JobControlSignals::stopThisProcess() { raise(SIGSTOP); }

// A stopped process has no background time: what the background holds on
// to expires at once (on the next turn, before the stop), so the
// application stores and disconnects whatever was still loading.
void JobControlSignals::handle(int signal) {
    bool stopping = signal == SIGTSTP;
    lifeCycle_.setStopped(stopping);
    if (!stopping) return stopOnNextTurn_.cancel();
    BackgroundExecution::expire();
    stopOnNextTurn_.schedule();
}

}  // namespace hv
