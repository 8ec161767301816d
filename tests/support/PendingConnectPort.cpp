/*
 * Listens on a loopback port and fills its accept queue with the object's own client sockets, so
 * that further connects hang. answer() takes those connections off, waits for one from outside and
 * keeps it, and request() reads from the one kept. So request() follows an answer() that returned
 * true, and answer() is for one call only.
 */
#include "PendingConnectPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/Patience.h"

namespace hv::test {

PendingConnectPort::PendingConnectPort(const std::string& host, int port) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    socklen_t length = sizeof address;
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, kBacklog) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("PendingConnectPort: no listening socket on " + host);
    }
    // For port 0 the kernel has chosen one, which getsockname wrote into address; the fillers
    // connect to that.
    port_ = ntohs(address.sin_port);
    // Each completes at once, as the queue still has room for it.
    for (int& filler : fillers_) {
        filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("PendingConnectPort: the queue could not be filled");
    }
}

PendingConnectPort::~PendingConnectPort() {
    if (answered_ >= 0) close(answered_);
    for (int filler : fillers_) close(filler);
    close(listenFd_);
}

namespace {

bool readableWithinPatience(int fd) {
    pollfd ready{fd, POLLIN, 0};
    // poll counts in milliseconds: 60.0 s becomes 60000.
    return poll(&ready, 1, int(kPatience * 1000)) == 1;
}

}  // namespace

bool PendingConnectPort::answer() {
    // The fillers' connections have completed: taking them waits for nothing.
    for (int taken = 0; taken < kBacklog + 1; ++taken) close(accept(listenFd_, nullptr, nullptr));
    if (!readableWithinPatience(listenFd_)) return false;
    answered_ = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    return answered_ >= 0;
}

std::string PendingConnectPort::request() {
    std::string bytes;
    char byte;
    // Byte by byte, so that nothing after the blank line is taken off the socket. The patience
    // starts anew for each byte.
    while (!bytes.ends_with("\r\n\r\n") && readableWithinPatience(answered_) && recv(answered_, &byte, 1, 0) == 1)
        bytes += byte;
    return bytes;
}

}  // namespace hv::test
