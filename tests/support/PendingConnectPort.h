#pragma once

namespace hv::test {

// A port on 127.0.0.1 whose connects neither complete nor fail while it
// lives: its listening socket's queue of connections waiting to be accepted
// is held full by connections it never accepts, and Linux then drops every
// further connect's SYN (and each retry), leaving the connecting side to
// wait. What a host that does not answer looks like, without leaving
// loopback.
class PendingConnectPort {
public:
    PendingConnectPort();
    ~PendingConnectPort();
    PendingConnectPort(const PendingConnectPort&) = delete;
    PendingConnectPort& operator=(const PendingConnectPort&) = delete;

    int port() const { return port_; }

private:
    static constexpr int kBacklog = 1;

    int listenFd_ = -1;
    // The queue holds one more than the backlog.
    int fillers_[kBacklog + 1] = {-1, -1};
    int port_ = 0;
};

}  // namespace hv::test
