/*
 * Sends and receives IPv4 datagrams over one non-blocking descriptor, which the first bind, send
 * or broadcast call opens when open was not called. A watch on the loop taken at construction
 * calls receive, which reads a bounded batch and hands each datagram to the handler. System call
 * and address failures in the opening, binding and sending paths go through failed, which keeps
 * the error for lastError. The alive_ flag is shared with a running receive, so a handler can
 * destroy the socket in the middle of a batch.
 */
#include "UDPSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "Platform/Foundation/Log.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Net/SocketAddress.h"
#include "Platform/Net/SocketError.h"

namespace hv {

namespace {

// Datagrams read in one turn, so a flood cannot hold the loop.
constexpr int kMaxDatagramsPerTurn = 64;

// Under loopback-only a socket neither listens nor sends beyond loopback.
bool isBeyondAllowedNetwork(const SocketAddress& address, const char* action) {
    if (!NetworkInterfaces::loopbackOnly() || address.isLoopback()) return false;
    HVLog("loopback only: not %s %s", action, address.host().c_str());
    return true;
}

}  // namespace

UDPSocket::UDPSocket() : loop_(RunLoop::current()) {}

UDPSocket::~UDPSocket() {
    *alive_ = false;
    close();
}

// Returns false so that callers can record and leave in one statement. A later success does not
// clear the recorded error.
bool UDPSocket::failed(int errnum) {
    lastError_ = SocketError::posix(errnum);
    return false;
}

bool UDPSocket::open() {
    if (socket_) return true;
    socket_.reset(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket_) return failed(errno);
    int on = 1;
    setsockopt(socket_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The callback holds a bare this, so the watch must not outlive the object; close, which the
    // destructor calls, drops it.
    watch_ = std::make_unique<FdWatch>(socket_.get(), POLLIN, [this](short) { receive(); }, loop_);
    return true;
}

bool UDPSocket::bind(int port, const std::string& address) {
    if (!open()) return false;
    in_addr parsed = {NetworkInterfaces::defaultLocalAddress()};
    // Only a dotted address parses: a host name fails with EINVAL, as nothing is looked up here.
    // An empty address keeps the default set above.
    if (!address.empty() && inet_pton(AF_INET, address.c_str(), &parsed) != 1) return failed(EINVAL);
    SocketAddress local = SocketAddress::ipv4(parsed.s_addr, port);
    if (isBeyondAllowedNetwork(local, "listening on")) return failed(EADDRNOTAVAIL);
    if (::bind(socket_.get(), local.address(), local.length()) != 0) return failed(errno);
    bound_ = true;
    return true;
}

bool UDPSocket::enableBroadcast(bool enabled) {
    if (!open()) return false;
    int on = enabled ? 1 : 0;
    if (setsockopt(socket_.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) return failed(errno);
    return true;
}

bool UDPSocket::sendTo(const std::string& address, int port, const std::vector<uint8_t>& bytes) {
    if (!open()) return false;
    in_addr parsed = {};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return failed(EINVAL);
    SocketAddress target = SocketAddress::ipv4(parsed.s_addr, port);
    if (isBeyondAllowedNetwork(target, "sending to")) return failed(ENETUNREACH);
    // Bound here rather than by the kernel, which would take every address.
    if (!bound_ && !bind()) return false;
    ssize_t sent = sendto(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL, target.address(), target.length());
    if (sent < 0) return failed(errno);
    return size_t(sent) == bytes.size();
}

void UDPSocket::close() {
    // The watch goes before the descriptor, so the loop never polls a number that is closed or
    // already reused.
    watch_.reset();
    socket_.reset();
    bound_ = false;
}

int UDPSocket::localPort() const {
    if (!socket_) return 0;
    // The kernel is asked because after bind(0) only it knows which port was chosen.
    sockaddr_storage local = {};
    socklen_t length = sizeof local;
    if (getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    return SocketAddress(reinterpret_cast<sockaddr*>(&local), length).port();
}

void UDPSocket::receive() {
    // Own reference to the flag: it stays readable after a handler has destroyed the socket and
    // its members.
    auto alive = alive_;
    // Larger than the biggest IPv4 UDP payload (65507 bytes), so no datagram is cut short.
    std::vector<uint8_t> buffer(65536);
    // The order matters: once *alive is false, socket_ is gone as well and must not be read.
    for (int i = 0; i < kMaxDatagramsPerTurn && *alive && socket_; ++i) {
        sockaddr_storage from = {};
        socklen_t fromLength = sizeof from;
        ssize_t got = recvfrom(socket_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) return;  // nothing more now, or an ICMP error of an earlier send
        SocketAddress sender(reinterpret_cast<sockaddr*>(&from), fromLength);
        // A got of 0 is an empty datagram, not an end of stream, and is delivered as an empty
        // vector.
        std::vector<uint8_t> datagram(buffer.begin(), buffer.begin() + got);
        // A copy: the handler may replace itself.
        if (ReceiveHandler handler = handler_) handler(datagram, sender.host(), sender.port());
    }
}

}  // namespace hv
