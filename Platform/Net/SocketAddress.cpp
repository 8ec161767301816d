/*
 * Wraps a sockaddr_storage and the length in use, where length 0 marks an address that is not
 * valid. The constructor is the one place that fills them: the factories build a sockaddr_in or
 * sockaddr_in6 and pass it through there. The readers choose the structure by the stored family
 * and give an empty answer for any other.
 */
#include "SocketAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace hv {

SocketAddress::SocketAddress(const sockaddr* address, socklen_t length) {
    if (!address) return;
    // A length too short for its family is refused, as the readers would otherwise take missing
    // bytes for an address.
    bool known = (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) ||
                 (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6));
    if (!known) return;
    length_ = std::min<socklen_t>(length, sizeof storage_);
    std::memcpy(&storage_, address, length_);
}

std::optional<SocketAddress> SocketAddress::fromNumericHost(std::string_view host, int port) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // inet_pton needs a terminating zero, which a string_view does not promise.
    std::string text(host);
    sockaddr_in v4 = {};
    if (inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<uint16_t>(port));
        return SocketAddress(reinterpret_cast<sockaddr*>(&v4), sizeof v4);
    }
    sockaddr_in6 v6 = {};
    if (inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<uint16_t>(port));
        return SocketAddress(reinterpret_cast<sockaddr*>(&v6), sizeof v6);
    }
    return std::nullopt;
}

SocketAddress SocketAddress::ipv4(uint32_t address, int port) {
    sockaddr_in v4 = {};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = address;
    v4.sin_port = htons(static_cast<uint16_t>(port));
    return SocketAddress(reinterpret_cast<sockaddr*>(&v4), sizeof v4);
}

std::string SocketAddress::host() const {
    char text[INET6_ADDRSTRLEN] = {};
    if (family() == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr, text, sizeof text);
    } else if (family() == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_addr, text, sizeof text);
    }
    // For an unset address nothing was written, and the zeroed array gives "".
    return text;
}

int SocketAddress::port() const {
    if (family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage_)->sin_port);
    if (family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_port);
    return 0;
}

std::optional<uint32_t> SocketAddress::ipv4Address() const {
    if (family() != AF_INET) return std::nullopt;
    return reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr.s_addr;
}

bool SocketAddress::isLoopback() const {
    if (auto v4 = ipv4Address()) return (ntohl(*v4) >> 24) == 127;
    if (family() != AF_INET6) return false;
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

}  // namespace hv
