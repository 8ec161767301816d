#include "Application.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "Log.h"
#include "FdWatch.h"
#include "RunLoop.h"

namespace hv {

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int signalNumber) {
    unsigned char byte = static_cast<unsigned char>(signalNumber);
    ssize_t written = write(signalPipe[1], &byte, 1);
    (void)written;  // a full pipe already carries a pending stop
}

}  // namespace

int Application::run(const std::function<void()>& didFinishLaunching) {
    RunLoop::markCurrentThreadAsMain();
    RunLoop& loop = RunLoop::main();
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        HVLog("Application: cannot watch signals: %s", std::strerror(errno));
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    FdWatch signals(signalPipe[0], POLLIN, [&](short) {
        unsigned char byte = 0;
        while (read(signalPipe[0], &byte, 1) == 1) {
        }
        loop.stop();
    });
    loop.post(didFinishLaunching);
    loop.run();
    // Threads waiting for the main loop are let go: it will not turn again.
    loop.close();
    close(signalPipe[0]);
    close(signalPipe[1]);
    return 0;
}

void Application::stop() { RunLoop::main().stop(); }

}  // namespace hv
