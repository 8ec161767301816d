#include "PlayerPortOnTwoHosts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace hv::test {

namespace {

// A socket bound to the host's port (0: one the kernel hands out), without
// address reuse, so that no other socket shares it; -1 when it is taken.
int bindTo(const char* host, uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, host, &address.sin_addr);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

uint16_t boundPort(int fd) {
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

}  // namespace

// The second host's port, as the kernel hands it out, is free there; the
// first host may have it in use (its ports are the busier), and then
// another is tried.
PlayerPortOnTwoHosts::PlayerPortOnTwoHosts() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        second_ = bindTo(kSecondHost, 0);
        if (second_ < 0) break;
        port_ = boundPort(second_);
        first_ = bindTo(kFirstHost, port_);
        if (first_ >= 0) return;
        close(std::exchange(second_, -1));
    }
    throw std::runtime_error("PlayerPortOnTwoHosts: no port free on both 127.0.0.1 and 127.0.0.2");
}

PlayerPortOnTwoHosts::~PlayerPortOnTwoHosts() {
    if (first_ >= 0) close(first_);
    if (second_ >= 0) close(second_);
}

uint16_t PlayerPortOnTwoHosts::release(const std::string& host) {
    int& held = host == kSecondHost ? second_ : first_;
    if (held >= 0) close(std::exchange(held, -1));
    return port_;
}

}  // namespace hv::test
