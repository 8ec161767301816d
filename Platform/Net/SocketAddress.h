#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

// An IPv4 or IPv6 socket address (host and port), as a value. Any thread; one
// address is not shared between threads without a lock.
class SocketAddress {
public:
    SocketAddress() = default;
    SocketAddress(const sockaddr* address, socklen_t length);

    // A numeric host ("127.0.0.1", "::1", "[::1]"); nullopt for anything else.
    static std::optional<SocketAddress> fromNumericHost(std::string_view host, int port);
    // An IPv4 address in network byte order.
    static SocketAddress ipv4(uint32_t address, int port);

    bool isValid() const { return length_ > 0; }
    int family() const { return storage_.ss_family; }
    // The numeric text of the host ("" when not valid).
    std::string host() const;
    int port() const;
    // The IPv4 address in network byte order; nullopt for IPv6.
    std::optional<uint32_t> ipv4Address() const;
    // 127.0.0.0/8, ::1 or an IPv4-mapped 127.x address.
    bool isLoopback() const;

    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&storage_); }
    socklen_t length() const { return length_; }

private:
    sockaddr_storage storage_ = {};
    socklen_t length_ = 0;
};

}  // namespace hv
