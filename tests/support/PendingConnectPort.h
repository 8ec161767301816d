#pragma once

#include <string>

namespace hv::test {

// A port on a loopback address (127.0.0.1 unless told another; an
// ephemeral one unless told which) whose connects neither complete nor fail while it
// lives: its listening socket's queue of connections waiting to be accepted
// is held full by connections it never accepts, and Linux then drops every
// further connect's SYN (and each retry), leaving the connecting side to
// wait. What a host that does not answer looks like, without leaving
// loopback; or one that answers late, once told to.
class PendingConnectPort {
public:
    explicit PendingConnectPort(const std::string& host = "127.0.0.1", int port = 0);
    ~PendingConnectPort();
    PendingConnectPort(const PendingConnectPort&) = delete;
    PendingConnectPort& operator=(const PendingConnectPort&) = delete;

    int port() const { return port_; }

    // From now on connects complete: the connections holding the queue full
    // are taken off it, and a connect pending completes with its next SYN
    // (Linux sends it again a second after the first, then 2 s later, and
    // so on). Waits until one has completed and keeps it: false when none
    // did within the tests' patience.
    bool answer();
    // What the answered connection sent up to its first blank line (the end
    // of an HTTP request), or until it closed or stalled past the patience.
    std::string request();

private:
    static constexpr int kBacklog = 1;

    int listenFd_ = -1;
    // The queue holds one more than the backlog.
    int fillers_[kBacklog + 1] = {-1, -1};
    int port_ = 0;
    int answered_ = -1;
};

}  // namespace hv::test
