#include "JobControlSignals.h"

#include <csignal>

#include "DesktopLifeCycle.h"

namespace hv {

JobControlSignals::JobControlSignals(DesktopLifeCycle& lifeCycle, ProcessStop stopProcess)
    : lifeCycle_(lifeCycle), stopProcess_(std::move(stopProcess)), stopOnNextTurn_([this] { stopProcess_(); }),
      signals_({SIGTSTP, SIGCONT}, [this](int signal) { handle(signal); }) {}

void JobControlSignals::stopThisProcess() { raise(SIGSTOP); }

void JobControlSignals::handle(int signal) {
    bool stopping = signal == SIGTSTP;
    lifeCycle_.setStopped(stopping);
    if (stopping) {
        stopOnNextTurn_.schedule();
    } else {
        stopOnNextTurn_.cancel();
    }
}

}  // namespace hv
