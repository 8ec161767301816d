#include "PendingConnectPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace hv::test {

PendingConnectPort::PendingConnectPort() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, kBacklog) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("PendingConnectPort: no listening socket on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Each completes at once, as the queue still has room for it.
    for (int& filler : fillers_) {
        filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("PendingConnectPort: the queue could not be filled");
    }
}

PendingConnectPort::~PendingConnectPort() {
    for (int filler : fillers_) close(filler);
    close(listenFd_);
}

}  // namespace hv::test
