/*
 * Finds the hardware address to report for this device, as text, and the local IPv4 address of a
 * socket. The second is made to feed the first: the interface holding that address is preferred,
 * and the others serve as a fallback.
 */
#include "Classes/server/InterfaceMac.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>

namespace hv {

namespace {

std::string macText(const std::vector<uint8_t>& bytes) {
    // True for an empty vector as well, so a missing address and an all-zero one both give "".
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; })) return "";
    std::string text;
    char pair[4];
    for (uint8_t byte : bytes) {
        // The first byte goes without a colon: 0x0A, 0x1B gives "0A:1B".
        snprintf(pair, sizeof pair, text.empty() ? "%02X" : ":%02X", byte);
        text += pair;
    }
    return text;
}

}  // namespace

std::string macForInterfaces(const std::vector<NetworkInterface>& interfaces, const std::string& localAddress) {
    for (const auto& interface : interfaces) {
        if (interface.address != localAddress) continue;
        std::string mac = macText(interface.hardwareAddress);
        if (!mac.empty()) return mac;
        // The holder of the local address has no usable MAC, so the search goes on in the second
        // pass, which leaves out loopback interfaces.
        break;
    }
    for (const auto& interface : interfaces) {
        if (interface.isLoopback) continue;
        std::string mac = macText(interface.hardwareAddress);
        if (!mac.empty()) return mac;
    }
    return "";
}

std::string localAddressOfSocket(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET)
        return "";
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

}  // namespace hv
