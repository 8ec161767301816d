#include "SignalWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "Log.h"

namespace hv {

namespace {

// The pipe each watched signal is written into, as its descriptor plus one
// (0: none); a signal handler may read only what is lock-free.
std::atomic<int> signalWatchPipes[NSIG];

}  // namespace

void SignalWatch::onSignal(int signal) {
    int savedErrno = errno;
    int fd = signal > 0 && signal < NSIG ? signalWatchPipes[signal].load() - 1 : -1;
    unsigned char byte = static_cast<unsigned char>(signal);
    if (fd >= 0) {
        ssize_t written = write(fd, &byte, 1);
        (void)written;  // a full pipe already carries signals the loop has yet to read
    }
    errno = savedErrno;
}

SignalWatch::SignalWatch(std::vector<int> signals, std::function<void(int)> handler, RunLoop& loop)
    : handler_(std::move(handler)) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        HVLog("Cannot watch signals: %s", std::strerror(errno));
        return;
    }
    readEnd_.reset(fds[0]);
    writeEnd_.reset(fds[1]);
    watch_ = std::make_unique<FdWatch>(readEnd_.get(), POLLIN, [this](short) { readSignals(); }, loop);
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : signals) {
        if (signal <= 0 || signal >= NSIG) continue;
        signalWatchPipes[signal].store(writeEnd_.get() + 1);
        struct sigaction old {};
        sigaction(signal, &action, &old);
        previous_.emplace_back(signal, old);
    }
}

SignalWatch::~SignalWatch() {
    for (auto& [signal, old] : previous_) {
        sigaction(signal, &old, nullptr);
        signalWatchPipes[signal].store(0);
    }
}

// In the order they came; each signal the watch takes is handled as often
// as it arrived while the loop was busy, at most a pipe's worth.
void SignalWatch::readSignals() {
    unsigned char byte = 0;
    while (read(readEnd_.get(), &byte, 1) == 1) handler_(byte);
}

}  // namespace hv
