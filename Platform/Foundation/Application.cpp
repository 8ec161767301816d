#include "Application.h"

#include <csignal>

#include "RunLoop.h"
#include "SignalWatch.h"

namespace hv {

int Application::run(const std::function<void()>& didFinishLaunching) {
    RunLoop::markCurrentThreadAsMain();
    RunLoop& loop = RunLoop::main();
    SignalWatch endSignals({SIGINT, SIGTERM}, [&](int) { loop.stop(); }, loop);
    if (!endSignals.isWatching()) return 1;
    std::signal(SIGPIPE, SIG_IGN);
    loop.post(didFinishLaunching);
    loop.run();
    // Threads waiting for the main loop are let go: it will not turn again.
    loop.close();
    return 0;
}

void Application::stop() { RunLoop::main().stop(); }

}  // namespace hv
